/*
 * Holds step four's fixed choice lists, its setters, the reset for a new lead and the handling of
 * the three address choosers. Each address kind has a table that pairs the name and code members
 * of its record at the province, district and ward levels. The same table serves two jobs. When a
 * choice is made, storeAddressChoice writes through it and the listeners are notified. After a
 * load, forgetUnlistedPlaces looks the saved codes up in the stored province lists and clears the
 * levels the lists do not hold.
 */
#include "step_four/EKycStepFourNotifier.h"

#include "step_four/SavedPlaces.h"
#include "step_four/StepFourRecordCopy.h"

// The holder's data, setters and address choices. Its loads, rules and submissions have files of
// their own: EKycStepFourLoads.cpp, EKycStepFourRules.cpp and EKycStepFourSubmissions.cpp.

namespace ekyc {
namespace {

using namespace step_four;

// Each table lists its levels as province, district, ward, each pairing a name member with a code
// member; forgetUnlistedAddress reads levels[0..2] in that order as the three codes to look up.
const AddressMembers<Lead41> kLeadResidential{{{
    {&Lead41::residentialProvince, &Lead41::residentialProvinceCode},
    {&Lead41::residentialDistrict, &Lead41::residentialDistrictCode},
    {&Lead41::residentialWard, &Lead41::residentialWardCode},
}}};
const AddressMembers<Request41> kRequestResidential{{{
    {&Request41::residentialProvince, &Request41::residentialProvinceCode},
    {&Request41::residentialDistrict, &Request41::residentialDistrictCode},
    {&Request41::residentialWard, &Request41::residentialWardCode},
}}};
// The 4.1 request holds two addresses with separate tables, so choosing or forgetting the current
// address never touches the residential one.
const AddressMembers<Request41> kRequestCurrent{{{
    {&Request41::currentProvince, &Request41::currentProvinceCode},
    {&Request41::currentDistrict, &Request41::currentDistrictCode},
    {&Request41::currentWard, &Request41::currentWardCode},
}}};
const AddressMembers<Request42> kRequestDelivery{{{
    {&Request42::receiveAtHomeProvince, &Request42::receiveAtHomeProvinceCode},
    {&Request42::receiveAtHomeDistrict, &Request42::receiveAtHomeDistrictCode},
    {&Request42::receiveAtHomeWards, &Request42::receiveAtHomeWardsCode},
}}};
// The branch as its chooser picks it: a province, a district, then the branch itself.
const AddressMembers<Request42> kRequestBranch{{{
    {&Request42::receiveCardBranchProvince, &Request42::receiveCardBranchProvinceCode},
    {&Request42::receiveCardBranchDistrict, &Request42::receiveCardBranchDistrictCode},
    {&Request42::receiveCardBranchName, &Request42::receiveCardBranchCode},
}}};

// Finds the record's saved province, district and ward codes in the list and lets
// forgetUnlistedLevels clear whatever levels the lookup does not list.
template <class Record>
void forgetUnlistedAddress(Record& record, const AddressMembers<Record>& members,
                           const std::vector<ProvinceInfos>& provinces) {
    const auto& levels = members.levels;
    const SavedAddress saved = findSavedAddress(provinces, record.*levels[0].code, record.*levels[1].code,
                                                record.*levels[2].code);
    forgetUnlistedLevels(record, members, saved.listed());
}

// Branch codes are checked against the branch-bearing list, not the plain province list.
void forgetUnlistedBranch(Request42& request, const std::vector<ProvinceInfos>& provinces) {
    const SavedBranch saved = findSavedBranch(provinces, request.receiveCardBranchProvinceCode,
                                              request.receiveCardBranchDistrictCode, request.receiveCardBranchCode);
    // The typed branch address goes only when a branch code is saved but the lookup has no last
    // level for it; an empty code keeps the address as it is.
    if (!saved.last && !request.receiveCardBranchCode.isEmpty()) request.receiveCardBranchAddress.clear();
    forgetUnlistedLevels(request, kRequestBranch, saved.listed());
}

}  // namespace

// The array's order is the drop-down's order; index 0 is also what purposeIndexOf falls back to.
const std::array<EKycStepFourNotifier::AccountPurpose, 5>& EKycStepFourNotifier::accountPurposes() {
    static const std::array<AccountPurpose, 5> purposes = {{
        {"OTHER", "Các mục đích khác phục vụ đời sống"},
        {"SALARY", "Nhận lương"},
        {"NATIONAL_PAYMENT", "Thanh toán, chuyển tiền, kinh doanh trong nước"},
        {"INTERNATIONAL_PAYMENT", "Thanh toán, chuyển tiền, kinh doanh\tquốc tế"},
        {"CASH_FLOW", "Quản lý dòng tiền"},
    }};
    return purposes;
}

const std::array<EKycStepFourNotifier::SecurityQuestion, 2>& EKycStepFourNotifier::securityQuestions() {
    static const std::array<SecurityQuestion, 2> questions = {{
        {"SQM", "Họ và tên mẹ chủ thẻ"},
        {"SQS", "Tên trường tiểu học của chủ thẻ"},
    }};
    return questions;
}

// Linear exact match on the code, so "SALARY" gives 1 while "salary", "" or any unknown code gives
// 0.
int EKycStepFourNotifier::purposeIndexOf(const QString& uses) {
    const auto& purposes = accountPurposes();
    for (size_t i = 0; i < purposes.size(); ++i)
        if (uses == QLatin1String(purposes[i].code)) return int(i);
    return 0;
}

// Only the exact strings count: " 1", "" or "2" all give -1.
int EKycStepFourNotifier::genderIndexOf(const QString& gender) {
    if (gender == QLatin1String("0")) return 0;
    if (gender == QLatin1String("1")) return 1;
    return -1;
}

void EKycStepFourNotifier::forgetLead() {
    // Assigning through the base reference resets only the per-lead members; the load runs,
    // questions and busy flags are not part of that struct, so they are reset by hand below.
    static_cast<StepFourLeadState&>(*this) = StepFourLeadState{};
    // A call still running for the last lead is no longer the newest of its kind, nor for this lead.
    for (LoadRun* run : {&fourPointOneLoads_, &fourPointTwoLoads_, &cardOfferLoads_}) {
        // Asking again makes any answer of a run started for the old lead stale, and clearing
        // running and failed keeps the screens from showing a spinner or error that belongs to
        // that lead.
        run->newest.askAgain();
        run->running = false;
        run->failed = false;
    }
    daoLookup_.askAgain();
    // Submissions still in flight for the old lead are now for a question no longer asked.
    lead_.askAgain();
    isLoading_ = false;
    isRegisterOTPLoading_ = false;
    // A single notification after every field is reset, so listeners never see a half-reset state.
    notifyListeners();
}

// --- setters ---

void EKycStepFourNotifier::setDaoNumber(const QString& value) {
    // Comparing before storing means retyping the same code keeps a running lookup valid.
    if (value != daoNumber_) daoLookup_.askAgain();
    daoNumber_ = value;
}
void EKycStepFourNotifier::setIsLoading(bool value) {
    isLoading_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setReceiveCardAt(int value) {
    receiveCardAt_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setOpenPrimeCard(int value) {
    openPrimeCard_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setOpenVirtualCard(int value) {
    openVirtualCard_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setSelectedUsesIndex(int value) {
    selectedUsesIndex_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setUsePermantAddressAsCurrentAddress(bool value) {
    usePermantAddressAsCurrentAddress_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setShouldEnableUserNameRegisterZuv(bool value) {
    shouldEnableUserNameRegisterZuv_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setResidentalFourPointOneAddressError(bool value) {
    residentalFourPointOneAddressError_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setCurrentFourPointOneAddressError(bool value) {
    currentFourPointOneAddressError_ = value;
    notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressAddressError(bool value) {
    isReceiveAtCurrentAddressAddressError_ = value;
    notifyListeners();
}
// Takes no value and only ever clears the mark; the clearing setters below follow the same rule.
void EKycStepFourNotifier::setErrorGender() {
    errorGender_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setCurrentFourPointOneCityError() {
    currentFourPointOneCityError_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setCurrentFourPointOneDistrictError() {
    currentFourPointOneDistrictError_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setCurrentFourPointOneWardError() {
    currentFourPointOneWardError_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressProvinceError() {
    isReceiveAtCurrentAddressProvinceError_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressDistrictError() {
    isReceiveAtCurrentAddressDistrictError_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setIsReceiveAtCurrentAddressWardError() {
    isReceiveAtCurrentAddressWardError_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setErrorReceiveCardBrannchCode() {
    errorReceiveCardBrannchCode_ = false;
    notifyListeners();
}
void EKycStepFourNotifier::setErrCardRegister() {
    errCardRegister_.clear();
    notifyListeners();
}
void EKycStepFourNotifier::setErrorVirtualCard() {
    errorVirtualCard_.clear();
    notifyListeners();
}

// The flag is read before it flips: if it is true, false is stored in both places. The request is
// updated only once it is loaded, while the flag always flips and notifies.
void EKycStepFourNotifier::checkUsePermantAddressAsCurrentAddress() {
    const bool useResidential = !usePermantAddressAsCurrentAddress_;
    if (fourPointOneRequestModel_) fourPointOneRequestModel_->isUseCurAddress = useResidential;
    setUsePermantAddressAsCurrentAddress(useResidential);
}

// --- address choices ---

void EKycStepFourNotifier::forgetUnlistedPlaces() {
    // Address codes are checked only once the province list is stored; with no list, nothing is
    // forgotten.
    if (provinceInfos_) {
        const std::vector<ProvinceInfos>& provinces = *provinceInfos_;
        if (leadInfoResponseModel41_) forgetUnlistedAddress(leadInfoResponseModel41_->data, kLeadResidential, provinces);
        if (fourPointOneRequestModel_) {
            forgetUnlistedAddress(*fourPointOneRequestModel_, kRequestResidential, provinces);
            forgetUnlistedAddress(*fourPointOneRequestModel_, kRequestCurrent, provinces);
        }
        if (fourPointTwoRequestModel_) forgetUnlistedAddress(*fourPointTwoRequestModel_, kRequestDelivery, provinces);
    }
    // The branch is checked on its own list, so it can be forgotten even while the plain province
    // list is missing, and the other way round.
    if (provinceInfosHasBrannch_ && fourPointTwoRequestModel_)
        forgetUnlistedBranch(*fourPointTwoRequestModel_, *provinceInfosHasBrannch_);
}

// The choice goes into both the lead's data and the 4.1 request so the two agree. Either accessor
// throws std::logic_error if its record is not loaded yet. No error mark is cleared for this
// address.
void EKycStepFourNotifier::chooseResidentialAddress(AddressLevel level, const QString& code, const QString& name) {
    storeAddressChoice(leadInfoResponseModel41().data, kLeadResidential, level, code, name);
    storeAddressChoice(fourPointOneRequestModel(), kRequestResidential, level, code, name);
    notifyListeners();
}

void EKycStepFourNotifier::chooseCurrentAddress(AddressLevel level, const QString& code, const QString& name) {
    storeAddressChoice(fourPointOneRequestModel(), kRequestCurrent, level, code, name);
    // There is no separate notify here: the clearing setter of the chosen level notifies, and that
    // is the only notification after the choice is stored.
    switch (level) {
        case AddressLevel::province: setCurrentFourPointOneCityError(); break;
        case AddressLevel::district: setCurrentFourPointOneDistrictError(); break;
        case AddressLevel::ward: setCurrentFourPointOneWardError(); break;
    }
}

void EKycStepFourNotifier::chooseReceiveAtHomeAddress(AddressLevel level, const QString& code, const QString& name) {
    storeAddressChoice(fourPointTwoRequestModel(), kRequestDelivery, level, code, name);
    // As for the current address: the chosen level's delivery error mark is cleared, and that
    // setter's notification also announces the stored choice.
    switch (level) {
        case AddressLevel::province: setIsReceiveAtCurrentAddressProvinceError(); break;
        case AddressLevel::district: setIsReceiveAtCurrentAddressDistrictError(); break;
        case AddressLevel::ward: setIsReceiveAtCurrentAddressWardError(); break;
    }
}
}  // namespace ekyc
