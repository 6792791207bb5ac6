#pragma once
#include <QString>

namespace ekyc {

// Body of register and update-phone.
struct StepOneRequestModel {
    QString phone;
    QString pid;
    QString channel;
    QString partnerCode;

    // Compact JSON text with every member, in the wire order.
    QString toJson() const;
};

}  // namespace ekyc
