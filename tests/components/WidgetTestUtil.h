#pragma once
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <optional>

#include "helpers/app_config.h"

namespace ekyc::test {

// A white phone-width page holding widgets in a column, shown and laid out.
class Page : public QWidget {
public:
    explicit Page(int width = 390) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        setFixedWidth(width);
    }
    template <class W>
    W* add(W* widget, Qt::Alignment alignment = {}) {
        column->addWidget(widget, 0, alignment);
        return widget;
    }
    void showLaidOut() {
        show();
        column->activate();
        // Wrapping widgets need the height their width asks for.
        const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width())
                                                       : column->totalSizeHint().height();
        resize(width(), qMax(height, minimumHeight()));
        QApplication::processEvents();
    }
    QVBoxLayout* column;
};

// The host's configuration with only the brand colour given.
inline void setBrandColour(const QString& colour) {
    AppConfig::instance().setConfig(std::nullopt, colour, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt);
}

// Types text the way a phone keyboard commits it (QTest::keyClicks cannot send Vietnamese).
inline void commit(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// The colour a widget shows at `point` (its own coordinates), as painted in its window.
inline QColor shownColor(QWidget* widget, QPoint point) {
    QWidget* window = widget->window();
    const QImage image = window->grab().toImage();
    return image.pixelColor(widget->mapTo(window, point));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The error colour of the module's texts and text-box borders.
inline const QColor kErrorRed(0xE1, 0x07, 0x00);

// The colour of a text box's border, in the middle of its left edge, as painted in its window.
inline QColor borderColour(QWidget* box) { return shownColor(box, {0, box->height() / 2}); }
inline bool showsRedBorder(QWidget* box) { return near(borderColour(box), kErrorRed, 20); }
inline bool showsWhiteBorder(QWidget* box) { return near(borderColour(box), Qt::white); }

// `color` (with alpha) drawn over white.
inline QColor overWhite(QColor color) {
    const double a = color.alphaF();
    auto mix = [a](int c) { return qRound(c * a + 255 * (1 - a)); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

// How many rows of `image` hold ink (pixels clearly darker than `background`).
inline int inkedRows(const QImage& image, const QColor& background, QRect area = QRect()) {
    if (area.isNull()) area = image.rect();
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = image.pixelColor(x, y).lightness() < background.lightness() - 40;
        rows += ink;
    }
    return rows;
}

// `text` drawn in `font` on ample room: the rows its ink really takes.
inline int inkedRowsUnclipped(const QString& text, const QFont& font, const QColor& background) {
    QImage image(400, 120, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 70, text);
    painter.end();
    return inkedRows(image, background);
}

}  // namespace ekyc::test
