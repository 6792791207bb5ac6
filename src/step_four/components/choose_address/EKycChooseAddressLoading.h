#pragma once
#include "step_four/components/choose_address/EKycAddressFields.h"

namespace ekyc {

// The address chooser's look while the parent's data loads: every box says "Đang tải ...", the
// detail line's hint "Đang tải..."; nothing reacts and no error line shows.
class EKycChooseAddressLoading : public EKycAddressFields {
    Q_OBJECT
public:
    explicit EKycChooseAddressLoading(QWidget* parent = nullptr);
};

}  // namespace ekyc
