#pragma once
#include <QString>
#include <QVariantMap>
#include <vector>

#include "platform/ChangeNotifier.h"

namespace ekyc {

// One row of the fixed fee table.
struct FeeDetailModel {
    int index = 0;  // from 1; odd rows are white
    QString packageName;
    QString packageNameDescription;  // the length band
    QString fee;                     // the fee band
    QString feeOrigional;
    QString example;  // sample numbers, one per line

    QVariantMap toJson() const {
        return {{"index", index},
                {"packageName", packageName},
                {"packageNameDescription", packageNameDescription},
                {"fee", fee},
                {"feeOrigional", feeOrigional},
                {"example", example}};
    }
};

// Keeps the fee table shown by FeeDetailModal.
class FeeDetailModalNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    const std::vector<FeeDetailModel>& lstFeeDetailModel() const { return lstFeeDetailModel_; }
    // Replaces the list with the four rows of the table.
    void initLstFeeDetailModel();

private:
    std::vector<FeeDetailModel> lstFeeDetailModel_;
};

}  // namespace ekyc
