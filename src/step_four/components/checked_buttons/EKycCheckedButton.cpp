/*
 * A choice box whose widget width covers the framed box plus, unless last, a trailing gap.
 * `sizeHint` and `boxRect` share that split. Painting draws frame, check image and name by hand
 * from fixed paddings. Press and release track `pressed_` for the darkened look, and a release
 * inside the widget calls `onTap_` with the item.
 */
#include "step_four/components/checked_buttons/EKycCheckedButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "helpers/app_config.h"
#include "platform/ImageAssets.h"

namespace ekyc {
namespace {

// Padding inside the frame. The text rectangle and `sizeHint` both depend on these.
constexpr int kPadLeft = 12, kPadTop = 14, kPadRight = 14, kPadBottom = 13;
constexpr int kCheck = 18, kCheckGap = 8;
constexpr QRgb kUncheckedBorder = 0xFFDFE6E8;
const QString kCheckImage = QStringLiteral("assets/images/ic_checked.png");

QFont nameFont() { return EKycFonts::font(EKycFonts::kMedium, 14); }

}  // namespace

EKycCheckedButton::EKycCheckedButton(bool isLast, bool isChecked, EKycCheckedButtonModel item,
                                     std::function<void(const EKycCheckedButtonModel&)> onTap, QWidget* parent)
    : QWidget(parent), isLast_(isLast), isChecked_(isChecked), item_(std::move(item)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("checked:") + item_.tag);
    setCursor(Qt::PointingHandCursor);
    // Fixed policy keeps each box at its hint, so the row's stretch, not the box, takes spare
    // width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EKycCheckedButton::setChecked(bool checked) {
    if (checked == isChecked_) return;
    isChecked_ = checked;
    update();
}

QSize EKycCheckedButton::sizeHint() const {
    const int text = QFontMetrics(nameFont()).horizontalAdvance(item_.name);
    // A name 40 wide gives 12+18+8+40+14+2 = 94, then 114 with the gap of 20 unless last, and
    // always 48 high.
    const int box = kPadLeft + kCheck + kCheckGap + text + kPadRight + 2;  // 2: the border on both sides
    return {box + (isLast_ ? 0 : kGapAfter), kHeight};
}

QRect EKycCheckedButton::boxRect() const {
    // The box stays at the left and loses only the trailing gap from the current width.
    return QRect(0, 0, width() - (isLast_ ? 0 : kGapAfter), kHeight);
}

void EKycCheckedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor brand = AppConfig::instance().getColor();
    // Half-pixel inset so the 1-px border lands on whole pixels inside the box.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, 4, 4);
    p.fillPath(frame, isChecked_ ? QColor(Qt::white) : QColor(Qt::transparent));
    if (pressed_) p.fillPath(frame, QColor(0, 0, 0, 0x14));
    p.setPen(QPen(isChecked_ ? brand : colors::color(kUncheckedBorder), 1));
    p.drawPath(frame);

    // The left edge adds 1 for the border, giving x 13. The check is centred vertically: (48 - 18)
    // / 2 = 15.
    const QRect check(kPadLeft + 1, (kHeight - kCheck) / 2, kCheck, kCheck);
    if (isChecked_) {
        const QPixmap image = ImageAssets::pixmap(kCheckImage, check.size(), devicePixelRatioF());
        // A missing image leaves the check area empty, and the name stays where it is.
        if (!image.isNull()) p.drawPixmap(check, image);
    }
    p.setFont(nameFont());
    p.setPen(isChecked_ ? brand : colors::color(colors::kValue));
    // Starts after the check area plus gap: with check.right() at 30, x is 39.
    const QRect text(check.right() + 1 + kCheckGap, kPadTop, boxRect().width() - check.right() - kCheckGap - kPadRight,
                     kHeight - kPadTop - kPadBottom);
    // Widened 4 above and below so tall glyphs aren't clipped by the padded area while staying
    // centred.
    p.drawText(text.adjusted(0, -4, 0, 4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item_.name);
}

void EKycCheckedButton::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a press. Other buttons go to the base handler.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void EKycCheckedButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no press from here is passed on. A release outside the widget only clears the
    // pressed look.
    if (!pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    // The whole row reacts, the gap after the box included.
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_(item_);
}

}  // namespace ekyc
