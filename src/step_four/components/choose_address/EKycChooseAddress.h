#pragma once
#include <QPointer>
#include <functional>
#include <vector>
#include <qcoro/qcorotask.h>

#include "apis/models/response/ProvinceResponseModel.h"
#include "step_four/components/choose_address/EKycAddressFields.h"
#include "step_four/components/choose_address/EKycSearchableListModel.h"

namespace ekyc {

class Navigator;
class Route;

// Chooses a province, a district and a ward, each on a searchable list page, with a free detail
// line. It knows nothing of the state holders: the parent gives the tree, the codes to show as
// chosen, the detail text and the error marks, and hears every choice through the callbacks. A new
// province clears the district and ward; a new district clears the ward.
class EKycChooseAddress : public EKycAddressFields {
    Q_OBJECT
public:
    using Choice = std::function<void(const EKycSearchableListModel&)>;
    struct Callbacks {
        std::function<void()> onDetailFocusLost;
        std::function<void(const QString&)> onDetailChanged;
        Choice onProvinceSelected;
        Choice onDistrictSelected;
        Choice onWardSelected;
    };
    static inline const QString kUnchosen = QStringLiteral("Chọn ...");

    EKycChooseAddress(Navigator& navigator, Callbacks callbacks, QWidget* parent = nullptr);

    // Takes a tree and shows the given codes as chosen (codes that are not in it show "Chọn ...").
    void setAddress(std::vector<ProvinceInfos> provinces, const QString& provinceCode, const QString& districtCode,
                    const QString& wardCode);
    // The detail line follows the parent's text, except while the customer is composing in it.
    void setDetailAddress(const QString& text);

    const QString& selectedProvinceCode() const { return selected_[0]; }
    const QString& selectedDistrictCode() const { return selected_[1]; }
    const QString& selectedWardCode() const { return selected_[2]; }
    // The list page open over the chooser, if any.
    Route* openList() const { return openList_; }

    // What a tap on each box does.
    QCoro::Task<void> openCityDialog();
    QCoro::Task<void> openDistrictDialog();
    QCoro::Task<void> openWardDialog();

private:
    const ProvinceInfos* province(const QString& code) const;
    const DistrictsInfos* district(const QString& provinceCode, const QString& code) const;
    std::vector<EKycSearchableListModel> districtItemsOf(const QString& provinceCode) const;
    std::vector<EKycSearchableListModel> wardItemsOf(const QString& provinceCode, const QString& districtCode) const;
    // Pushes a list page and waits for its choice; none when the customer went back.
    QCoro::Task<std::optional<EKycSearchableListModel>> choose(std::vector<EKycSearchableListModel> items);

    Navigator& navigator_;
    Callbacks callbacks_;
    std::vector<ProvinceInfos> provinces_;
    std::vector<EKycSearchableListModel> provinceItems_, districtItems_, wardItems_;
    QString selected_[3];
    QPointer<Route> openList_;
};

}  // namespace ekyc
