/*
 * `EKycAddressBox` is a painted selector that shows a label and calls its tap callback, inert
 * while none is set. `EKycAddressFields` stacks a province box, district and ward boxes side by
 * side, and a detail input, each with an error line. `setErrors` switches those lines, and
 * `isErrorShown` reads them back. Its constructor is protected, so only subclasses build it.
 */
#include "step_four/components/choose_address/EKycAddressFields.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFieldError.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycTextInput.h"
#include "platform/ImageAssets.h"

namespace ekyc {
namespace {

constexpr int kBoxHeight = 48, kSide = 16, kArrow = 14;
const QString kArrowImage = QStringLiteral("assets/images/ic_arrow_down.png");

QFont boxFont() { return EKycFonts::font(EKycFonts::kMedium, 14); }

// Starts with the required message. `setErrors` then decides whether it shows.
EKycText* errorText() {
    const QFont font = EKycFonts::font(EKycFonts::kMedium, 12);
    auto* text = new EKycText(EKycAddressFields::kRequired, font, colors::color(colors::kError));
    // An empty line keeps the height of a full one.
    text->setMinimumHeight(QFontMetrics(font).height() + stackedMarksOverflow(font));
    return text;
}

// A spacer of 8 above an error text.
QWidget* errorRow(EKycText* text) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(text);
    return row;
}

}  // namespace

EKycAddressBox::EKycAddressBox(QWidget* parent) : QWidget(parent) {
    // Fixed 48 high; the width expands to what the layout gives.
    setFixedHeight(kBoxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EKycAddressBox::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    update();
}

QSize EKycAddressBox::sizeHint() const { return {120, kBoxHeight}; }
// 16 on both sides, the 14 arrow and 24 for text: 70 wide at least.
QSize EKycAddressBox::minimumSizeHint() const { return {kSide * 2 + kArrow + 24, kBoxHeight}; }

void EKycAddressBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(box, colors::color(colors::kFieldFill));
    if (pressed_) p.fillPath(box, QColor(0, 0, 0, 0x14));

    // The arrow sits 16 from the right edge, centred vertically.
    const QRect arrow(width() - kSide - kArrow, (height() - kArrow) / 2, kArrow, kArrow);
    const QPixmap image = ImageAssets::pixmap(kArrowImage, arrow.size(), devicePixelRatioF());
    if (!image.isNull()) p.drawPixmap(arrow, image);

    // Two lines at most; a longer name ends in an ellipsis.
    p.setFont(boxFont());
    p.setPen(colors::color(colors::kValue));
    // The text runs from 16 to 4 before the arrow and keeps 2 clear at top and bottom, leaving 44
    // of the 48.
    const QRect text(kSide, 2, arrow.left() - kSide - 4, height() - 4);
    const QFontMetrics metrics(boxFont());
    // A near-unbounded height measures the wrapped label. If it fits the 44 it is drawn wrapped;
    // otherwise one elided line is drawn instead.
    const QRect needed = metrics.boundingRect(QRect(0, 0, text.width(), 10'000), Qt::TextWordWrap, label_);
    if (needed.height() <= text.height())
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, label_);
    else
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(label_, Qt::ElideRight, text.width()));
}

void EKycAddressBox::mousePressEvent(QMouseEvent* event) {
    // Without a tap callback the box is inert: no pressed shading, and the event goes to the base
    // class.
    if (!onTap_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void EKycAddressBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

EKycAddressFields::EKycAddressFields(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const char* const names[] = {"province", "district", "ward"};
    // Object names let the boxes be found by name, in the order province, district, ward.
    for (int i = 0; i < 3; ++i) {
        boxes_[i] = new EKycAddressBox;
        boxes_[i]->setObjectName(QString::fromLatin1(names[i]));
    }
    // All error texts exist before the layout places them, since `errorRow` wraps them.
    for (auto*& error : errors_) error = errorText();

    column->addWidget(new EKycMediumText(QStringLiteral("Tỉnh/ Thành phố")));
    column->addSpacing(18);
    column->addWidget(boxes_[0]);
    // Only the province error sits in a stored row, so only it can be hidden outright.
    provinceErrorRow_ = errorRow(errors_[0]);
    column->addWidget(provinceErrorRow_);
    column->addSpacing(16);

    // District and ward share a row; their error lines always take their height, so both halves match.
    auto* halves = new QHBoxLayout;
    halves->setSpacing(16);
    const char* const titles[] = {"Quận huyện", "Phường xã"};
    for (int i = 1; i <= 2; ++i) {
        auto* half = new QVBoxLayout;
        half->setSpacing(0);
        half->addWidget(new EKycMediumText(QString::fromUtf8(titles[i - 1])));
        half->addSpacing(18);
        half->addWidget(boxes_[i]);
        half->addWidget(errorRow(errors_[i]));
        halves->addLayout(half, 1);
    }
    column->addLayout(halves);
    column->addSpacing(16);
    column->addWidget(new EKycMediumText(QStringLiteral("Địa chỉ chi tiết")));
    column->addSpacing(11);
    detail_ = new EKycTextInput(this);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setPlaceholderText(QStringLiteral("Nhập địa chỉ chi tiết"));
    column->addWidget(detail_);
    detailError_ = new EKycFieldError(detail_, this, 8);
    detailError_->setObjectName(QStringLiteral("detailError"));
    column->addWidget(detailError_);
    // The form starts with every error line off.
    setErrors(false, false, false, false);
}

void EKycAddressFields::setErrors(bool province, bool district, bool ward, bool address) {
    provinceErrorRow_->setVisible(province);
    // The district and ward lines keep their place; only their text comes and goes.
    errors_[0]->setText(kRequired);
    errors_[1]->setText(district ? kRequired : QString());
    errors_[2]->setText(ward ? kRequired : QString());
    detailError_->setError(address ? kRequired : QString());
}

bool EKycAddressFields::isErrorShown(int line) const {
    switch (line) {
        // `isHidden` reflects the last `setErrors` call even before the widget is shown on screen.
        case 0: return !provinceErrorRow_->isHidden();
        case 3: return detailError_->showsError();
        default: return !errors_[line]->text().isEmpty();
    }
}

}  // namespace ekyc
