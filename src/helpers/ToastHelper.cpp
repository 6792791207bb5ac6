#include "helpers/ToastHelper.h"

#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QtMath>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "helpers/app_config.h"
#include "helpers/app_func.h"

namespace ekyc {
namespace {

int openToasts = 0;
int displayMsOverride = 0;

constexpr int kSide = 30;       // padding left and right of the sheet
constexpr int kBottom = 50;     // padding under the message's area
constexpr int kAreaHeight = 100;
constexpr int kInnerX = 16;
constexpr int kInnerY = 14;
constexpr int kRadius = 10;

// The message laid out once at the width the sheet leaves it: the lines that size the box are the
// lines drawn in it. A word too long for a line breaks rather than leaving the box.
class ToastText {
public:
    ToastText(const QString& message, const QFont& font, int width) : layout_(message, font), width_(width) {
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        qreal widest = 0;
        qreal height = 0;
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width_);
            line.setPosition({0, height});
            height += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout_.endLayout();
        size_ = QSize(qCeil(widest), qCeil(height));
    }

    QSize size() const { return size_; }
    // Draws the lines centred on `centreX`, the first one's top at `top`.
    void draw(QPainter& painter, qreal centreX, qreal top) const {
        layout_.draw(&painter, {centreX - width_ / 2.0, top});
    }

private:
    QTextLayout layout_;
    int width_;
    QSize size_;
};

struct ToastPlace {
    QRect box;
    int sheetHeight;
};

// The box for a text of `text` size in a sheet `sheetWidth` wide, centred in the area above the bottom
// padding, and the sheet's height.
ToastPlace placeFor(int sheetWidth, QSize text) {
    const int areaWidth = std::max(0, sheetWidth - 2 * kSide);
    const QSize box(std::min(areaWidth, text.width() + 2 * kInnerX), text.height() + 2 * kInnerY);
    const int areaHeight = std::max(kAreaHeight, box.height());
    return {QRect(QPoint(kSide + (areaWidth - box.width()) / 2, (areaHeight - box.height()) / 2), box),
            areaHeight + kBottom};
}

// The sheet: padding 30/0/30/50 around an area 100 high, or as high as the message box when that is
// higher; the rounded box, as small as its text allows, sits in the area's middle.
class ToastSheet : public QWidget {
public:
    ToastSheet(QString message, bool error) : message_(std::move(message)), error_(error) {
        QFont f = font();
        f.setPixelSize(15);
        setFont(f);
        setAttribute(Qt::WA_TranslucentBackground);
        // Read by assistive technology, and by tests to tell which toast opened.
        setAccessibleName(message_);
        setProperty("toastError", error_);
    }
    QSize sizeHint() const override { return {390, heightForWidth(390)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return placeFor(width, textAt(width).size()).sheetHeight; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ToastText text = textAt(width());
        const QRect box = placeFor(width(), text.size()).box;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(error_ ? 0xB2E10700 : 0xB2000000));
        p.drawRoundedRect(box, kRadius, kRadius);
        p.setPen(Qt::white);
        text.draw(p, width() / 2.0, box.top() + kInnerY);
    }

private:
    ToastText textAt(int sheetWidth) const {
        return {message_, font(), std::max(0, sheetWidth - 2 * (kSide + kInnerX))};
    }

    QString message_;
    bool error_;
};

}  // namespace

bool ToastHelper::isShowing() { return openToasts > 0; }

void ToastHelper::setDisplayMsForTesting(int ms) { displayMsOverride = ms; }

void ToastHelper::show(const QString& message, bool error) {
    Navigator& navigator = AppConfig::instance().getBuildContext().navigator();
    // One toast at a time: a new one takes the place of any still showing, wherever it stands.
    std::vector<Route*> showing;
    for (Route* open : navigator.routes())
        if (dynamic_cast<ToastSheet*>(open->content())) showing.push_back(open);
    for (Route* old : showing) navigator.removeRoute(old);
    Route* route = navigator.push(new ToastSheet(message, error), RouteOptions::bottomSheet(Qt::transparent));
    ++openToasts;
    QObject::connect(route, &Route::completed, [] { --openToasts; });

    // Each toast closes only itself, whatever has been pushed above it meanwhile.
    QPointer<Route> own(route);
    QPointer<Navigator> nav(&navigator);
    AppFunc::setTimeout(
        [own, nav] {
            if (own && nav && own->isOpen()) nav->removeRoute(own);
        },
        displayMsOverride > 0 ? displayMsOverride : kDisplayMs);
}

}  // namespace ekyc
