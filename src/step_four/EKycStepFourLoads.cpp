#include "step_four/EKycStepFourNotifier.h"

#include <algorithm>

#include "apis/CallFailure.h"
#include "apis/StepFourApi.h"
#include "helpers/EventHelper.h"
#include "platform/Console.h"
#include "platform/ScreenCall.h"
#include "step_four/StepFourRecordCopy.h"
#include "utils/ScopeExit.h"

// The holder's loads: the two leads with the province lists, the card offers, the referrer lookup and
// the success event's fresh read. Coroutines here pass only named values to what they co_await (GCC 12
// destroys the temporaries of a conditional expression there twice).

namespace ekyc {
namespace {

using namespace step_four;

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

// The referrer code of a lead: its introducer stands behind the special code.
QString referrerCode(const Lead42& lead) {
    if (lead.daoCode == EKycStepFourNotifier::kIntroducerDaoCode) return lead.introducer;
    return lead.daoCode;
}

// -1 unanswered, 0 yes, 1 no.
int choiceOf(const std::optional<bool>& answer) {
    if (!answer) return -1;
    return *answer ? 0 : 1;
}

// Sent from a plain function: inside a coroutine GCC 12 destroys the temporaries of a conditional
// expression twice.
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

void EKycStepFourNotifier::endLoad(LoadRun& run, bool failed) {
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
    LoadRun& run = fourPointOneLoads_;
    const Question::Asking asked = run.newest.askAgain();
    const BuildContext answering = context.askingFor(asked);
    run.running = true;
    run.failed = false;
    isFourPointOneLoaded_ = false;
    notifyListeners();
    bool failed = false;
    // A newer load, or another lead, has taken over from a load whose asking is no longer current.
    const ScopeExit ended(asked.ifCurrent([this, &run, &failed] { endLoad(run, failed); }));
    try {
        QCoro::Task<LeadInfoResponseModel41> leadRequest =
            whileShown(answering, [] { return StepFourApi().getLeadInfo41(); });
        const LeadInfoResponseModel41 lead = co_await std::move(leadRequest);
        takeLead41(lead);
        QCoro::Task<ProvinceLists> provinceRequest = fetchProvinceLists(answering);
        ProvinceLists provinces = co_await std::move(provinceRequest);
        provinceInfos_ = std::move(provinces.plain);
        provinceInfosHasBrannch_ = std::move(provinces.withBranches);
        forgetUnlistedPlaces();
        isFourPointOneLoaded_ = true;
    } catch (const std::exception& e) {
        failed = true;
        reportCallFailure(e);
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
    // The e-mail typed on this page is sent as the online-banking one (with `email` empty), so a lead
    // that comes back holds it there.
    if (request.email.isEmpty()) request.email = data.emailRegisterZuv;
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
    LoadRun& run = fourPointTwoLoads_;
    const Question::Asking asked = run.newest.askAgain();
    const BuildContext answering = context.askingFor(asked);
    run.running = true;
    run.failed = false;
    isFourPointTwoLoaded_ = false;
    notifyListeners();
    bool failed = false;
    {
        // A newer load, or another lead, has taken over from a load whose asking is no longer current.
        const ScopeExit ended(asked.ifCurrent([this, &run, &failed] { endLoad(run, failed); }));
        try {
            QCoro::Task<LeadInfoResponseModel> leadRequest =
                whileShown(answering, [] { return StepFourApi().getLeadInfo42(); });
            const LeadInfoResponseModel lead = co_await std::move(leadRequest);
            takeLead42(lead);
            notifyListeners();
            QCoro::Task<ProvinceLists> provinceRequest = fetchProvinceLists(answering);
            ProvinceLists provinces = co_await std::move(provinceRequest);
            provinceInfos_ = std::move(provinces.plain);
            provinceInfosHasBrannch_ = std::move(provinces.withBranches);
            forgetUnlistedPlaces();
            isFourPointTwoLoaded_ = true;
        } catch (const std::exception& e) {
            failed = true;
            reportCallFailure(e);
        }
    }
    if (failed) co_return;
    getDAO(context);
    validateEmail();
}

void EKycStepFourNotifier::preselectCard() {
    if (!fourPointTwoRequestModel_ || listCards_.empty()) return;
    // A card the lead kept from an earlier visit may be offered no more; the picker could not show it.
    if (!isCardOffered(fourPointTwoRequestModel_->cardRegister))
        fourPointTwoRequestModel_->cardRegister = listCards_.front().cardType;
}

bool EKycStepFourNotifier::isCardOffered(const QString& cardType) const {
    return std::any_of(listCards_.begin(), listCards_.end(),
                       [&cardType](const EKycCard& offer) { return offer.cardType == cardType; });
}

QCoro::Task<void> EKycStepFourNotifier::getListCards(BuildContext context) {
    LoadRun& run = cardOfferLoads_;
    const Question::Asking asked = run.newest.askAgain();
    run.running = true;
    run.failed = false;
    // The offers of an earlier read go now: the lead's card is then checked against this read's offers
    // only, and a read that fails leaves none to pick.
    listCards_.clear();
    notifyListeners();
    bool failed = false;
    // A newer load, or another lead, has taken over from a load whose asking is no longer current.
    const ScopeExit ended(asked.ifCurrent([this, &run, &failed] { endLoad(run, failed); }));
    try {
        QCoro::Task<CardInfoResponseModel> request =
            whileShown(context.askingFor(asked), [] { return StepFourApi().getListCards(); });
        const CardInfoResponseModel answer = co_await std::move(request);
        listCards_ = answer.data.lstCard;
        preselectCard();
    } catch (const std::exception& e) {
        failed = true;
        reportCallFailure(e);
    }
}

QCoro::Task<void> EKycStepFourNotifier::getDAO(BuildContext context) {
    // Only the newest lookup of the code still typed speaks: an older answer, or one for a code changed
    // since, would name the wrong referrer or tell of a failure nobody asked about.
    const Question::Asking asked = daoLookup_.askAgain();
    errorDao_.clear();
    daoName_.clear();
    notifyListeners();
    const QString code = daoNumber_;
    try {
        if (code.size() >= 4 && code.size() <= 6) {
            QCoro::Task<DAOResponseModel> request =
                whileShown(context.askingFor(asked), [&] { return StepFourApi().getDAO(code); });
            const DAOResponseModel answer = co_await std::move(request);
            daoName_ = answer.data.name;
            if (daoName_.isEmpty()) errorDao_ = QStringLiteral("Mã DAO Không chính xác");
        }
        if (fourPointTwoRequestModel_) fourPointTwoRequestModel_->daoCode = daoNumber_;
        notifyListeners();
    } catch (const std::exception& e) {
        // The customer left the field for this lookup: a failure says so.
        reportCallFailure(e);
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

}  // namespace ekyc
