#pragma once
#include "components/EKycPage.h"

namespace ekyc {

// Explains the liveness video before it starts; "Bắt đầu" opens the video page above this one.
class EKycStepThreeLivenessInstruction : public EKycPage {
    Q_OBJECT
public:
    explicit EKycStepThreeLivenessInstruction(BuildContext context);
};

}  // namespace ekyc
