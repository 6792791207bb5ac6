/*
 * Sets loading labels on the shared address fields and makes the detail line read-only and
 * unfocusable; it attaches no tap handlers or callbacks.
 */
#include "step_four/components/choose_address/EKycChooseAddressLoading.h"

#include "components/EKycTextInput.h"

namespace ekyc {

EKycChooseAddressLoading::EKycChooseAddressLoading(QWidget* parent) : EKycAddressFields(parent) {
    setObjectName(QStringLiteral("EKycChooseAddressLoading"));
    for (EKycAddressBox* box : {provinceBox(), districtBox(), wardBox()}) box->setLabel(QStringLiteral("Đang tải ..."));
    detailField()->setPlaceholderText(QStringLiteral("Đang tải..."));
    detailField()->setReadOnly(true);
    detailField()->setFocusPolicy(Qt::NoFocus);
}

}  // namespace ekyc
