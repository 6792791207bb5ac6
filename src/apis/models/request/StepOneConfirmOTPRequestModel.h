#pragma once
#include <QString>

namespace ekyc {

// Body of the step-one OTP confirmation.
struct StepOneConfirmOTPRequestModel {
    QString phone;
    QString pid;
    QString channel;
    QString sessionToConfirmed;
    QString otp;
    QString partnerCode;

    // Compact JSON text with every member, in the wire order.
    QString toJson() const;
};

}  // namespace ekyc
