/*
 * A tappable row that swaps its radio image widget when its state changes and draws only a
 * translucent ink while pressed. A tap calls onTap; the row does not check itself, so the caller
 * decides whether to call setChecked.
 */
#include "components/EKycRadio.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "components/EKycMediumText.h"
#include "platform/AssetImage.h"

namespace ekyc {

EKycRadio::EKycRadio(bool isChecked, const QString& label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), image_(makeImage(isChecked, this)), isChecked_(isChecked), onTap_(std::move(onTap)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(image_);
    auto* text = new EKycMediumText(label, 14, QFont::Normal, QFont::StyleNormal, Qt::AlignLeft, this);
    text->setObjectName(QStringLiteral("label"));
    row->addWidget(text, 1);
    setCursor(Qt::PointingHandCursor);
}

QWidget* EKycRadio::makeImage(bool checked, QWidget* parent) {
    auto* image = new AssetImage(checked ? QStringLiteral("./assets/images/ic_radio_active.png")
                                         : QStringLiteral("./assets/images/ic_radio.png"),
                                 QSize(18, 18), ImageFit::contain, parent);
    image->setObjectName(QStringLiteral("radioImage"));
    return image;
}

void EKycRadio::setChecked(bool checked) {
    // An unchanged state keeps the current image, so repeated calls do no work.
    if (checked == isChecked_) return;
    isChecked_ = checked;
    QWidget* next = makeImage(checked, this);
    // replaceWidget returns the layout item that held the old image. Deleting that item and then
    // the old widget leaves the new image in the same slot of the row. show() is needed because a
    // child created under an already shown parent stays hidden.
    delete layout()->replaceWidget(image_, next);
    delete image_;
    image_ = next;
    image_->show();
}

void EKycRadio::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void EKycRadio::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    // The whole row is the tap target; a release outside it cancels the tap.
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void EKycRadio::paintEvent(QPaintEvent*) {
    if (!pressed_) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 20));  // the ink of a pressed row
}

}  // namespace ekyc
