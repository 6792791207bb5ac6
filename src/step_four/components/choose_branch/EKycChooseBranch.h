#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

#include "apis/models/response/ProvinceResponseModel.h"
#include "step_four/components/choose_address/EKycSearchableListModel.h"

namespace ekyc {

class EKycAddressBox;
class EKycText;
class Navigator;
class Route;

// Chooses one of the bank's branches: a province, optionally a district, then a branch, each on a
// searchable list page; once a branch is chosen its address shows. It knows nothing of the state
// holders: the caller gives the province tree (with the branches of each province and district) and
// the codes it stored, and hears every pick through the callbacks.
class EKycChooseBranch : public QWidget {
    Q_OBJECT
public:
    using Choice = std::function<void(const EKycSearchableListModel&)>;
    struct Callbacks {
        Choice onProvinceChanged;
        Choice onDistrictChanged;
        // The branch with its address (from the province's branch list) and its name.
        std::function<void(const EKycSearchableListModel&, const QString& address, const QString& name)> onBranchChanged;
    };
    static inline const QString kUnchosen = QStringLiteral("Chọn ...");

    EKycChooseBranch(Navigator& navigator, Callbacks callbacks, QWidget* parent = nullptr);

    // Takes a tree and shows the stored codes that it holds as chosen.
    void setBranch(std::vector<ProvinceInfos> provinces, const QString& provinceCode, const QString& districtCode,
                   const QString& branchCode);
    // The error line under the branch box.
    void setErrorBranch(bool error);
    bool isErrorShown() const;

    EKycAddressBox* provinceBox() const { return boxes_[0]; }
    EKycAddressBox* districtBox() const { return boxes_[1]; }
    EKycAddressBox* branchBox() const { return boxes_[2]; }
    // The chosen branch's address ("" while none shows).
    const QString& branchAddress() const { return branchAddress_; }
    // The list page open over the chooser, if any.
    Route* openList() const { return openList_; }

    // What a tap on each box does.
    QCoro::Task<void> openCityDialog();
    QCoro::Task<void> openDistrictDialog();
    QCoro::Task<void> openBranchDialog();

private:
    const ProvinceInfos* province(const QString& code) const;
    const DistrictsInfos* district(const QString& provinceCode, const QString& code) const;
    void showAddress(const QString& address);
    QCoro::Task<std::optional<EKycSearchableListModel>> choose(std::vector<EKycSearchableListModel> items);

    Navigator& navigator_;
    Callbacks callbacks_;
    std::vector<ProvinceInfos> provinces_;
    std::vector<EKycSearchableListModel> provinceItems_, districtItems_, branchItems_;
    QString selectedProvinceCode_, selectedDistrictCode_, selectedBranchCode_;
    QString branchAddress_;
    EKycAddressBox* boxes_[3];
    EKycText* error_;
    QWidget* addressBlock_;
    EKycText* addressText_;
    QPointer<Route> openList_;
};

}  // namespace ekyc
