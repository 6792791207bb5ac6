#include "step_four/EKycStepFourNotifier.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

#include "apis/CallFailure.h"
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/StepFourApi.h"
#include "app/StepRouter.h"
#include "ekyc_otp/EKycOtp.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "step_one/EKycAlertDialog.h"
#include "step_one/EKycStepOneNotifier.h"
#include "utils/ScopeExit.h"

namespace ekyc {
namespace {

const QString kSuccess = QStringLiteral("SUCCESS");

using Lead41 = LeadInfoResponseModel41::Data;
using Lead42 = LeadInfoResponseModel::Data;
using Request41 = FourPointOneRequestModel;
using Request42 = FourPointTwoRequestModel;

template <class To, class From, class Value>
struct Copy {
    Value To::*to;
    Value From::*from;
};
template <class To, class From, class Value, size_t N>
void copyAll(To& to, const From& from, const Copy<To, From, Value> (&table)[N]) {
    for (const auto& c : table) to.*c.to = from.*c.from;
}

// The 4.1 request members read from the lead of the same name.
const Copy<Request41, Lead41, QString> kLeadTo41[] = {
    {&Request41::gender, &Lead41::gender},
    {&Request41::residentialProvince, &Lead41::residentialProvince},
    {&Request41::residentialProvinceCode, &Lead41::residentialProvinceCode},
    {&Request41::residentialDistrict, &Lead41::residentialDistrict},
    {&Request41::residentialDistrictCode, &Lead41::residentialDistrictCode},
    {&Request41::residentialWard, &Lead41::residentialWard},
    {&Request41::residentialWardCode, &Lead41::residentialWardCode},
    {&Request41::residentialAddress, &Lead41::residentialAddress},
    {&Request41::currentProvince, &Lead41::currentProvince},
    {&Request41::currentProvinceCode, &Lead41::currentProvinceCode},
    {&Request41::currentDistrict, &Lead41::currentDistrict},
    {&Request41::currentDistrictCode, &Lead41::currentDistrictCode},
    {&Request41::currentWard, &Lead41::currentWard},
    {&Request41::currentWardCode, &Lead41::currentWardCode},
    {&Request41::currentAddress, &Lead41::currentAddress},
};

// The permanent address as the current one, when the customer ticked that they are the same.
const Copy<Request41, Request41, QString> kResidentialAsCurrent[] = {
    {&Request41::currentProvince, &Request41::residentialProvince},
    {&Request41::currentProvinceCode, &Request41::residentialProvinceCode},
    {&Request41::currentDistrict, &Request41::residentialDistrict},
    {&Request41::currentDistrictCode, &Request41::residentialDistrictCode},
    {&Request41::currentWard, &Request41::residentialWard},
    {&Request41::currentWardCode, &Request41::residentialWardCode},
};

// The 4.2 request members read from the lead of the same name.
const Copy<Request42, Lead42, QString> kLeadTo42[] = {
    {&Request42::answerQuestion, &Lead42::answerQuestion},
    {&Request42::cardRegister, &Lead42::cardRegister},
    {&Request42::email, &Lead42::email},
    {&Request42::emailRegisterZuv, &Lead42::emailRegisterZuv},
    {&Request42::receiveCardBranchCode, &Lead42::receiveCardBranchCode},
    {&Request42::secretQuestion, &Lead42::secretQuestion},
    {&Request42::receiveCardBranchAddress, &Lead42::receiveCardBranchAddress},
    {&Request42::receiveCardBranchProvince, &Lead42::receiveCardBranchProvince},
    {&Request42::receiveCardBranchProvinceCode, &Lead42::receiveCardBranchProvinceCode},
    {&Request42::receiveCardBranchDistrict, &Lead42::receiveCardBranchDistrict},
    {&Request42::receiveCardBranchDistrictCode, &Lead42::receiveCardBranchDistrictCode},
    {&Request42::receiveCardBranchName, &Lead42::receiveCardBranchName},
};
const Copy<Request42, Lead42, std::optional<bool>> kLeadFlagsTo42[] = {
    {&Request42::isReceiveAtHome, &Lead42::isReceiveAtHome},
    {&Request42::isRegisterCard, &Lead42::isRegisterCard},
    {&Request42::isRegisterCardVirtual, &Lead42::isRegisterCardVirtual},
};

// The card delivery address proposed from the lead: its permanent or its current address.
const Copy<Request42, Lead42, QString> kDeliveryFromResidential[] = {
    {&Request42::receiveAtHomeDetail, &Lead42::residentialAddress},
    {&Request42::receiveAtHomeDistrict, &Lead42::residentialDistrict},
    {&Request42::receiveAtHomeDistrictCode, &Lead42::residentialDistrictCode},
    {&Request42::receiveAtHomeProvince, &Lead42::residentialProvince},
    {&Request42::receiveAtHomeProvinceCode, &Lead42::residentialProvinceCode},
    {&Request42::receiveAtHomeWards, &Lead42::residentialWard},
    {&Request42::receiveAtHomeWardsCode, &Lead42::residentialWardCode},
};
const Copy<Request42, Lead42, QString> kDeliveryFromCurrent[] = {
    {&Request42::receiveAtHomeDetail, &Lead42::currentAddress},
    {&Request42::receiveAtHomeDistrict, &Lead42::currentDistrict},
    {&Request42::receiveAtHomeDistrictCode, &Lead42::currentDistrictCode},
    {&Request42::receiveAtHomeProvince, &Lead42::currentProvince},
    {&Request42::receiveAtHomeProvinceCode, &Lead42::currentProvinceCode},
    {&Request42::receiveAtHomeWards, &Lead42::currentWard},
    {&Request42::receiveAtHomeWardsCode, &Lead42::currentWardCode},
};

// The card and delivery members sent empty when the debit card is declined.
QString Request42::* const kCardMembers[] = {
    &Request42::cardRegister,          &Request42::answerQuestion,         &Request42::receiveAtHomeDetail,
    &Request42::receiveAtHomeDistrict, &Request42::receiveAtHomeDistrictCode, &Request42::receiveAtHomeProvince,
    &Request42::receiveAtHomeProvinceCode, &Request42::receiveAtHomeWards, &Request42::receiveAtHomeWardsCode,
};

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

// The referrer code of a lead: its introducer stands behind the special code.
QString referrerCode(const Lead42& lead) {
    if (lead.daoCode == EKycStepFourNotifier::kIntroducerDaoCode) return lead.introducer;
    return lead.daoCode;
}

bool isSecurityQuestion(const QString& code) {
    for (const auto& question : EKycStepFourNotifier::securityQuestions())
        if (code == QLatin1String(question.code)) return true;
    return false;
}

// -1 unanswered, 0 yes, 1 no.
int choiceOf(const std::optional<bool>& answer) {
    if (!answer) return -1;
    return *answer ? 0 : 1;
}

// The events below are sent from plain functions: inside a coroutine GCC 12 destroys the
// temporaries of a conditional expression twice. For the same reason the coroutines here pass
// only named values to what they co_await.
void sendInformationConfirmEvent(const QString& gender) {
    const QString label = gender == QLatin1String("0") ? QStringLiteral("Male") : QStringLiteral("Female");
    EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_INFORMATION_CONFIRM"), QStringLiteral("gender"), label);
}

void sendServiceEvents(bool cardWanted) {
    const QString value = cardWanted ? QStringLiteral("Yes") : QStringLiteral("No");
    EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_VAS"), QStringLiteral("card_active"), value);
    EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_VAS_INSIDER"), QStringLiteral("IDC_issue"), value);
}

void sendSuccessEvent(const QString& isEtb, const QString& accountNumber, const QString& transactionId) {
    const QString customerType = isEtb.toLower() == QLatin1String("true") ? QStringLiteral("no") : QStringLiteral("yes");
    QString accountType = QStringLiteral("esodep");
    if (accountNumber.isEmpty()) accountType = QStringLiteral("esothuong");
    else if (accountNumber.size() == 10 && accountNumber.startsWith(QLatin1Char('0')))
        accountType = QStringLiteral("phonenumber");
    EventHelper::registerEvents(QStringLiteral("REGISTER_eKYC_SUCCESS"),
                                {{QStringLiteral("cus_type"), customerType},
                                 {QStringLiteral("account_type"), accountType},
                                 {QStringLiteral("transactionid"), transactionId}});
}

struct ProvinceLists {
    std::vector<ProvinceInfos> plain;
    std::vector<ProvinceInfos> withBranches;
};

QCoro::Task<ProvinceLists> fetchProvinceLists(BuildContext context) {
    QCoro::Task<ProvinceResponseModel> plainRequest =
        whileShown(context, [] { return StepFourApi().getProvinceNotHasBranch(); });
    ProvinceResponseModel plain = co_await std::move(plainRequest);
    QCoro::Task<ProvinceResponseModel> branchRequest =
        whileShown(context, [] { return StepFourApi().getProvinceHasBranch(); });
    ProvinceResponseModel withBranches = co_await std::move(branchRequest);
    co_return ProvinceLists{std::move(plain.data.provinceInfos), std::move(withBranches.data.provinceInfos)};
}

}  // namespace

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

int EKycStepFourNotifier::purposeIndexOf(const QString& uses) {
    const auto& purposes = accountPurposes();
    for (size_t i = 0; i < purposes.size(); ++i)
        if (uses == QLatin1String(purposes[i].code)) return int(i);
    return 0;
}

// --- setters ---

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

void EKycStepFourNotifier::checkUsePermantAddressAsCurrentAddress() {
    const bool useResidential = !usePermantAddressAsCurrentAddress_;
    if (fourPointOneRequestModel_) fourPointOneRequestModel_->isUseCurAddress = useResidential;
    setUsePermantAddressAsCurrentAddress(useResidential);
}

// --- address choices ---

void EKycStepFourNotifier::chooseResidentialAddress(AddressLevel level, const QString& code, const QString& name) {
    storeAddressChoice(leadInfoResponseModel41().data, kLeadResidential, level, code, name);
    storeAddressChoice(fourPointOneRequestModel(), kRequestResidential, level, code, name);
    notifyListeners();
}

void EKycStepFourNotifier::chooseCurrentAddress(AddressLevel level, const QString& code, const QString& name) {
    storeAddressChoice(fourPointOneRequestModel(), kRequestCurrent, level, code, name);
    switch (level) {
        case AddressLevel::province: setCurrentFourPointOneCityError(); break;
        case AddressLevel::district: setCurrentFourPointOneDistrictError(); break;
        case AddressLevel::ward: setCurrentFourPointOneWardError(); break;
    }
}

void EKycStepFourNotifier::chooseReceiveAtHomeAddress(AddressLevel level, const QString& code, const QString& name) {
    storeAddressChoice(fourPointTwoRequestModel(), kRequestDelivery, level, code, name);
    switch (level) {
        case AddressLevel::province: setIsReceiveAtCurrentAddressProvinceError(); break;
        case AddressLevel::district: setIsReceiveAtCurrentAddressDistrictError(); break;
        case AddressLevel::ward: setIsReceiveAtCurrentAddressWardError(); break;
    }
}

// --- loads ---

void EKycStepFourNotifier::endLoad(LoadRun& run, int generation, bool failed) {
    if (generation != run.generation) return;  // a newer load has taken over
    run.running = false;
    run.failed = failed;
    notifyListeners();
}

void EKycStepFourNotifier::takeLead41(const LeadInfoResponseModel41& answer) {
    leadInfoResponseModel41_ = answer;
    const Lead41& data = answer.data;
    selectedUsesIndex_ = purposeIndexOf(data.uses);
    usePermantAddressAsCurrentAddress_ = data.isUseCurAddress;
    Request41 request;
    copyAll(request, data, kLeadTo41);
    request.isUseCurAddress = data.isUseCurAddress;
    request.isUSCitizen = false;  // the lead carries no answer to the question
    // The purpose shown as chosen is the one sent, also for a lead without a known purpose.
    request.uses = QString::fromLatin1(accountPurposes()[size_t(selectedUsesIndex_)].code);
    fourPointOneRequestModel_ = std::move(request);
}

QCoro::Task<void> EKycStepFourNotifier::loadLeadInfo41(BuildContext context) {
    QPointer<EKycStepFourNotifier> self(this);
    LoadRun& run = fourPointOneLoads_;
    const int generation = ++run.generation;
    run.running = true;
    run.failed = false;
    isFourPointOneLoaded_ = false;
    notifyListeners();
    bool failed = false;
    const ScopeExit ended([self, &run, generation, &failed] {
        if (self) self->endLoad(run, generation, failed);
    });
    try {
        QCoro::Task<LeadInfoResponseModel41> leadRequest =
            whileShown(context, [] { return StepFourApi().getLeadInfo41(); });
        const LeadInfoResponseModel41 lead = co_await std::move(leadRequest);
        if (!self || generation != run.generation) co_return;
        takeLead41(lead);
        QCoro::Task<ProvinceLists> provinceRequest = fetchProvinceLists(context);
        ProvinceLists provinces = co_await std::move(provinceRequest);
        if (!self || generation != run.generation) co_return;
        provinceInfos_ = std::move(provinces.plain);
        provinceInfosHasBrannch_ = std::move(provinces.withBranches);
        isFourPointOneLoaded_ = true;
    } catch (const std::exception& e) {
        failed = true;
        if (self && generation == run.generation) reportCallFailure(e);
    }
}

void EKycStepFourNotifier::takeLead42(const LeadInfoResponseModel& answer) {
    leadInfoResponseModel_ = answer;
    const Lead42& data = answer.data;
    receiveCardAt_ = data.isReceiveAtHome == true ? 0 : 1;
    Request42 request;
    copyAll(request, data, kLeadTo42);
    copyAll(request, data, kLeadFlagsTo42);
    request.daoCode = referrerCode(data);
    if (data.isUseCurAddress) copyAll(request, data, kDeliveryFromResidential);
    else copyAll(request, data, kDeliveryFromCurrent);
    // Without a user name of their own the customer is offered the phone number.
    request.userNameRegisterZuv = data.isYqmUserNamelExist ? data.userNameRegisterZuv : data.phone;
    fourPointTwoRequestModel_ = std::move(request);
    preselectCard();
    shouldEnableUserNameRegisterZuv_ = data.isYqmUserNamelExist;
    daoNumber_ = referrerCode(data);
    openPrimeCard_ = choiceOf(data.isRegisterCard);
    openVirtualCard_ = choiceOf(data.isRegisterCardVirtual);
}

QCoro::Task<void> EKycStepFourNotifier::loadLeadInfo42(BuildContext context) {
    QPointer<EKycStepFourNotifier> self(this);
    LoadRun& run = fourPointTwoLoads_;
    const int generation = ++run.generation;
    run.running = true;
    run.failed = false;
    isFourPointTwoLoaded_ = false;
    notifyListeners();
    bool failed = false;
    {
        const ScopeExit ended([self, &run, generation, &failed] {
            if (self) self->endLoad(run, generation, failed);
        });
        try {
            QCoro::Task<LeadInfoResponseModel> leadRequest =
                whileShown(context, [] { return StepFourApi().getLeadInfo42(); });
            const LeadInfoResponseModel lead = co_await std::move(leadRequest);
            if (!self || generation != run.generation) co_return;
            takeLead42(lead);
            notifyListeners();
            QCoro::Task<ProvinceLists> provinceRequest = fetchProvinceLists(context);
            ProvinceLists provinces = co_await std::move(provinceRequest);
            if (!self || generation != run.generation) co_return;
            provinceInfos_ = std::move(provinces.plain);
            provinceInfosHasBrannch_ = std::move(provinces.withBranches);
            isFourPointTwoLoaded_ = true;
        } catch (const std::exception& e) {
            failed = true;
            if (self && generation == run.generation) reportCallFailure(e);
        }
    }
    if (!self || failed || generation != run.generation) co_return;
    getDAO(context);
    validateEmail();
}

void EKycStepFourNotifier::preselectCard() {
    if (!fourPointTwoRequestModel_ || listCards_.empty()) return;
    if (fourPointTwoRequestModel_->cardRegister.isEmpty())
        fourPointTwoRequestModel_->cardRegister = listCards_.front().cardType;
}

QCoro::Task<void> EKycStepFourNotifier::getListCards(BuildContext context) {
    QPointer<EKycStepFourNotifier> self(this);
    LoadRun& run = cardOfferLoads_;
    const int generation = ++run.generation;
    run.running = true;
    run.failed = false;
    notifyListeners();
    bool failed = false;
    const ScopeExit ended([self, &run, generation, &failed] {
        if (self) self->endLoad(run, generation, failed);
    });
    try {
        QCoro::Task<CardInfoResponseModel> request = whileShown(context, [] { return StepFourApi().getListCards(); });
        const CardInfoResponseModel answer = co_await std::move(request);
        if (!self || generation != run.generation) co_return;
        listCards_ = answer.data.lstCard;
        preselectCard();
    } catch (const std::exception& e) {
        failed = true;
        if (self && generation == run.generation) reportCallFailure(e);
    }
}

QCoro::Task<void> EKycStepFourNotifier::getDAO(BuildContext context) {
    QPointer<EKycStepFourNotifier> self(this);
    const int lookup = ++daoLookups_;
    errorDao_.clear();
    daoName_.clear();
    notifyListeners();
    const QString code = daoNumber_;
    try {
        if (code.size() >= 4 && code.size() <= 6) {
            QCoro::Task<DAOResponseModel> request = whileShown(context, [&] { return StepFourApi().getDAO(code); });
            const DAOResponseModel answer = co_await std::move(request);
            // Only the newest lookup of the code still typed speaks: an older answer, or one for a
            // code changed since, would name the wrong referrer.
            if (!self || lookup != daoLookups_ || code != daoNumber_) co_return;
            daoName_ = answer.data.name;
            if (daoName_.isEmpty()) errorDao_ = QStringLiteral("Mã DAO Không chính xác");
        }
        if (fourPointTwoRequestModel_) fourPointTwoRequestModel_->daoCode = daoNumber_;
        notifyListeners();
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> EKycStepFourNotifier::logEventEkycSuccess(QString accountNumber, QString transactionId) {
    try {
        QCoro::Task<LeadInfoResponseModel41> request = StepFourApi().getLeadInfo41();
        const LeadInfoResponseModel41 lead = co_await std::move(request);
        sendSuccessEvent(lead.data.isEtb, accountNumber, transactionId);
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
    }
}

// --- rules ---

bool EKycStepFourNotifier::validateFourPointOne() {
    if (!fourPointOneRequestModel_) return false;
    const Request41& request = *fourPointOneRequestModel_;
    bool valid = true;
    if (request.gender.isEmpty()) {
        errorGender_ = true;
        notifyListeners();
        valid = false;
    }
    if (!request.isUseCurAddress && (request.currentProvinceCode.isEmpty() || request.currentDistrictCode.isEmpty() ||
                                     request.currentWardCode.isEmpty()))
        valid = false;
    if (request.residentialProvinceCode.isEmpty() || request.residentialDistrictCode.isEmpty() ||
        request.residentialWardCode.isEmpty())
        valid = false;
    return valid;
}

FourPointOneRequestModel EKycStepFourNotifier::fourPointOneRequestToSend() {
    Request41 request = fourPointOneRequestModel();
    // Screen 4.1 keeps the typed permanent line in the lead record.
    const QString residentialLine = leadInfoResponseModel41().data.residentialAddress;
    request.residentialAddress = residentialLine;
    if (usePermantAddressAsCurrentAddress_) {
        copyAll(request, fourPointOneRequestModel(), kResidentialAsCurrent);
        request.currentAddress = residentialLine;
    }
    return request;
}

QCoro::Task<void> EKycStepFourNotifier::submitFourPointOne(BuildContext context) {
    if (!validateFourPointOne()) {
        ToastHelper::showError(kIncompleteToast);
        co_return;
    }
    QPointer<EKycStepFourNotifier> self(this);
    const Request41 request = fourPointOneRequestToSend();
    const QString gender = fourPointOneRequestModel().gender;
    setIsLoading(true);
    const ScopeExit idle([self] {
        if (self) self->setIsLoading(false);
    });
    try {
        QCoro::Task<BaseResponseModel> submission =
            whileShown(context, [&] { return StepFourApi().submitFourPointOne(request); });
        const BaseResponseModel answer = co_await std::move(submission);
        if (!self) co_return;
        if (answer.status == kSuccess) {
            sendInformationConfirmEvent(gender);
            const StepTarget services{StepScreen::stepFourPointTwo, {}};
            context.navigator().push(createStepScreen(context, services));
        }
    } catch (const std::exception& e) {
        if (self) reportCallFailure(e);
    }
}

bool EKycStepFourNotifier::isEmailValid(const QString& text) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-z0-9_.-]{5,32}@[a-z0-9]{2,}(\\.[a-z0-9]{2,4}){1,2}")));
    return pattern.match(text).hasMatch();
}

void EKycStepFourNotifier::checkEmail() {
    const QString& email = fourPointTwoRequestModel().email;
    if (email.isEmpty()) errorEmail_ = QStringLiteral("Vui lòng nhập địa chỉ email");
    else if (!isEmailValid(email)) errorEmail_ = QStringLiteral("Địa chỉ email không hợp lệ");
    else errorEmail_.clear();
}

void EKycStepFourNotifier::validateEmail() {
    checkEmail();
    notifyListeners();
}

bool EKycStepFourNotifier::validateUsernameZUV() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9@_.-]{6,50}")));
    const QString& userName = fourPointTwoRequestModel().userNameRegisterZuv;
    const QString wrongShape = QStringLiteral("Vui lòng nhập đúng định dạng và từ 6 đến 50 ký tự");
    bool valid = false;
    if (userName.isEmpty()) errorUserName_ = QStringLiteral("Vui lòng nhập tên đăng nhập");
    else if (userName.size() < 6 || !pattern.match(userName).hasMatch()) errorUserName_ = wrongShape;
    else {
        errorUserName_.clear();
        valid = true;
    }
    notifyListeners();
    return valid;
}

void EKycStepFourNotifier::showDialogChooseCard(const BuildContext& context) {
    std::vector<EKycAlertDialog::Action> actions;
    actions.push_back({QStringLiteral("Đồng ý"), {}});
    EKycAlertDialog::open(context, new EKycAlertDialog(QStringLiteral("alert_dialog_choose_card"),
                                                       QStringLiteral("Thông báo"),
                                                       dialogParagraph(QStringLiteral("Vui lòng chọn một loại thẻ")),
                                                       std::move(actions)));
}

bool EKycStepFourNotifier::validateFourPointTwo(const BuildContext& context) {
    Request42& request = fourPointTwoRequestModel();
    bool valid = true;
    if (request.userNameRegisterZuv.isEmpty()) {
        errorUserName_ = QStringLiteral("Vui lòng nhập tên đăng nhập");
        valid = false;
    }
    checkEmail();
    if (!errorEmail_.isEmpty()) valid = false;
    // A card is never asked for without its type, however many offers came (none, when they failed).
    if (request.isRegisterCard == true && request.cardRegister.isEmpty()) {
        showDialogChooseCard(context);
        valid = false;
    }
    if (!validateUsernameZUV()) valid = false;
    if (openPrimeCard_ == -1) {
        errCardRegister_ = QStringLiteral("Quý khách vui lòng lựa chọn mở thẻ hoặc không");
        valid = false;
    }
    if (openPrimeCard_ == 0) {
        if (openVirtualCard_ == -1) {
            errorVirtualCard_ = QStringLiteral("Quý khách vui lòng lựa chọn mở thẻ phi vật lý (Thẻ ảo) hoặc không");
            valid = false;
        } else {
            errCardRegister_.clear();
        }
        if (request.answerQuestion.isEmpty()) {
            errorAnswerQuestion_ = QStringLiteral("Vui lòng nhập câu trả lời");
            valid = false;
        } else {
            errorAnswerQuestion_.clear();
        }
        if (receiveCardAt_ == 0) {
            // Marks that pass are left as they are: each clears when its own choice is made.
            const std::pair<const QString*, bool*> required[] = {
                {&request.receiveAtHomeProvinceCode, &isReceiveAtCurrentAddressProvinceError_},
                {&request.receiveAtHomeDistrictCode, &isReceiveAtCurrentAddressDistrictError_},
                {&request.receiveAtHomeWardsCode, &isReceiveAtCurrentAddressWardError_},
                {&request.receiveAtHomeDetail, &isReceiveAtCurrentAddressAddressError_},
            };
            for (const auto& [value, mark] : required) {
                if (!value->isEmpty()) continue;
                *mark = true;
                valid = false;
            }
        }
    }
    errorReceiveCardBrannchCode_ = request.receiveCardBranchCode.isEmpty();
    if (errorReceiveCardBrannchCode_) valid = false;
    notifyListeners();
    if (!valid) ToastHelper::show(kCheckInputToast);
    return valid;
}

FourPointTwoRequestModel EKycStepFourNotifier::fourPointTwoRequestToSend() {
    const Request42& edited = fourPointTwoRequestModel();
    Request42 request = edited;
    request.daoCode = daoNumber_;
    request.email.clear();
    request.emailRegisterZuv = edited.email;
    if (request.isRegisterCard == false) {
        request.isRegisterCardVirtual = false;
        request.isReceiveAtHome = false;
        for (QString Request42::*member : kCardMembers) (request.*member).clear();
    } else if (!isSecurityQuestion(request.secretQuestion)) {
        // The customer answered the question the panel showed them: the first one.
        request.secretQuestion = QString::fromLatin1(securityQuestions().front().code);
    }
    return request;
}

QCoro::Task<void> EKycStepFourNotifier::submitFourPointTwo(BuildContext context) {
    if (!validateFourPointTwo(context)) co_return;
    QPointer<EKycStepFourNotifier> self(this);
    const Request42 request = fourPointTwoRequestToSend();
    sendServiceEvents(request.isRegisterCard != false);
    setIsLoading(true);
    const ScopeExit idle([self] {
        if (self) self->setIsLoading(false);
    });
    try {
        QCoro::Task<BaseResponseModel> submission =
            whileShown(context, [&] { return StepFourApi().submitFourPointTwo(request); });
        const BaseResponseModel answer = co_await std::move(submission);
        if (!self) co_return;
        if (answer.status == kSuccess) {
            const StepTarget confirmation{StepScreen::stepFourConfirm, {}};
            context.navigator().push(createStepScreen(context, confirmation), RouteOptions::fullscreenDialogPage());
        }
    } catch (const std::exception& e) {
        if (self) reportCallFailure(e);
    }
}

QCoro::Task<void> EKycStepFourNotifier::registerOTPFinalStep(BuildContext context) {
    QPointer<EKycStepFourNotifier> self(this);
    isRegisterOTPLoading_ = true;
    notifyListeners();
    // The busy state ends however the request ends; the notification says so.
    const ScopeExit idle([self] {
        if (!self) return;
        self->isRegisterOTPLoading_ = false;
        self->notifyListeners();
    });
    try {
        QCoro::Task<StepOneResponseModel> request =
            whileShown(context, [] { return StepFourApi().registerOTPFinalStep(); });
        const StepOneResponseModel answer = co_await std::move(request);
        if (!self) co_return;
        isRegisterOTPLoading_ = false;
        if (answer.status == kSuccess) {
            context.read<EKycStepOneNotifier>().setSessionToConfirmed(answer.data.sessionToConfirmed);
            context.navigator().push(new EKycOtp(context, EKycOtp::kStepFour, QStringLiteral("LEAD-01")));
        }
    } catch (const std::exception& e) {
        if (self) reportCallFailure(e);
    }
}

}  // namespace ekyc
