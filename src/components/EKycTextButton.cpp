/*
 * Provides a flat button in two forms. One paints its own text centred in color_; the other lays
 * out a given content widget with 8-px side padding and leaves painting it to that content. Both
 * report at least 64 × 36 and return that same value as their minimum size hint.
 */
#include "components/EKycTextButton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ekyc {
namespace {
constexpr int kMinWidth = 64;
constexpr int kMinHeight = 36;
constexpr int kPadding = 8;
}  // namespace

EKycTextButton::EKycTextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

EKycTextButton::EKycTextButton(QWidget* content, QWidget* parent) : QAbstractButton(parent), content_(content) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, 0, kPadding, 0);
    layout->addWidget(content, 0, Qt::AlignCenter);
    // The content draws in its own colours, not in the button's text role it would inherit.
    QList<QWidget*> parts = content->findChildren<QWidget*>();
    parts << content;
    // Making the content mouse-transparent lets every press reach the button, so its whole area is
    // one tap target.
    for (QWidget* w : parts) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setForegroundRole(QPalette::WindowText);
    }
}

QSize EKycTextButton::sizeHint() const {
    if (content_) {
        const QSize inner = content_->sizeHint();
        return {qMax(kMinWidth, inner.width() + 2 * kPadding), qMax(kMinHeight, inner.height())};
    }
    return {qMax(kMinWidth, fontMetrics().horizontalAdvance(text()) + 2 * kPadding),
            qMax(kMinHeight, fontMetrics().height())};
}

QSize EKycTextButton::minimumSizeHint() const { return sizeHint(); }

void EKycTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pressed ink is the text colour, or black when none was given, at alpha 30, drawn as a
    // rounded rectangle with a 4-px radius.
    if (splash_ && isDown()) {
        QColor ink = color_.isValid() ? color_ : QColor(Qt::black);
        ink.setAlpha(30);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    if (content_) return;
    p.setPen(color_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace ekyc
