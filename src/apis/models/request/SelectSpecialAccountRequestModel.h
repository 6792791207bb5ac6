#pragma once
#include <QString>

namespace ekyc {

// Body of the account-number reservation.
struct SelectSpecialAccountRequestModel {
    QString accountNumber;
    bool isPhone = false;

    // Compact JSON text with every member, in the wire order.
    QString toJson() const;
};

}  // namespace ekyc
