#pragma once
#include <QString>
#include <QVariantMap>

namespace ekyc {

// One offered account number of a special-number search.
struct EKycAccountListModel {
    int index = 0;
    QString accountNumber;
    QString fee;           // the online fee, a number in text ("0" is free)
    QString feeOrigional;  // the fee at a branch
    int accountLength = 0;  // the length group, 3 to 15
    // Sent back as its selection's isPhone: what the search that offered it asked. A tail search
    // asks false, so its offers are never taken for the phone number, whatever the mode is by then.
    bool isPhone = false;

    QVariantMap toJson() const {
        return {{"index", index},
                {"accountNumber", accountNumber},
                {"fee", fee},
                {"feeOrigional", feeOrigional},
                {"accountLength", accountLength}};
    }
    bool operator==(const EKycAccountListModel&) const = default;
};

}  // namespace ekyc
