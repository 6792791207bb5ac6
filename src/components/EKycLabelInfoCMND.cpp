#include "components/EKycLabelInfoCMND.h"

#include "components/EKycLabelInfo.h"
#include "components/EKycScreen.h"

namespace ekyc {

EKycLabelInfoCMND::EKycLabelInfoCMND(const QString& label, const QString& value, const QColor& valueColor,
                                     QWidget* parent)
    : QWidget(parent) {
    buildLabelInfoColumn(this, label, value, valueColor);
    applyWidth();
}

void EKycLabelInfoCMND::showEvent(QShowEvent* event) {
    applyWidth();  // the screen is known for sure once shown inside it
    QWidget::showEvent(event);
}

void EKycLabelInfoCMND::applyWidth() { setFixedWidth(qMax(0, ekycScreenWidth(this) - 96)); }

}  // namespace ekyc
