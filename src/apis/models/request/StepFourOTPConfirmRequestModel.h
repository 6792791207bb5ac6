#pragma once
#include <QString>

namespace ekyc {

// Body of the final OTP confirmation.
struct StepFourOTPConfirmRequestModel {
    QString sessionToConfirmed;
    QString otp;

    // Compact JSON text with every member, in the wire order.
    QString toJson() const;
};

}  // namespace ekyc
