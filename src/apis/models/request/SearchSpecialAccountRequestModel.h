#pragma once
#include <QString>

namespace ekyc {

// Body of the special-account search.
struct SearchSpecialAccountRequestModel {
    QString range;
    QString suffix;
    bool isPhone = false;

    // Compact JSON text with every member, in the wire order.
    QString toJson() const;
};

}  // namespace ekyc
