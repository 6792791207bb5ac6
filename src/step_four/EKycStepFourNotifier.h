#pragma once
#include <QString>
#include <array>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

#include "apis/models/request/FourPointOneRequestModel.h"
#include "apis/models/request/FourPointTwoRequestModel.h"
#include "apis/models/response/CardInfoResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel41.h"
#include "apis/models/response/ProvinceResponseModel.h"
#include "platform/BuildContext.h"
#include "platform/ChangeNotifier.h"
#include "platform/Question.h"
#include "step_four/AddressLevels.h"

namespace ekyc {

// Everything step four holds of one lead: its records and lists, the requests being edited, the
// customer's choices, the offers, the referrer and every error mark. Each member starts as it is before
// any lead was loaded; another lead starts from these values again.
struct StepFourLeadState {
    bool errorGender_ = false;
    int receiveCardAt_ = 0;
    bool isReceiveAtCurrentAddressProvinceError_ = false;
    bool isReceiveAtCurrentAddressDistrictError_ = false;
    bool isReceiveAtCurrentAddressWardError_ = false;
    bool isReceiveAtCurrentAddressAddressError_ = false;
    bool residentalFourPointOneAddressError_ = false;
    bool currentFourPointOneCityError_ = false;
    bool currentFourPointOneDistrictError_ = false;
    bool currentFourPointOneWardError_ = false;
    bool currentFourPointOneAddressError_ = false;
    bool usePermantAddressAsCurrentAddress_ = true;
    int selectedUsesIndex_ = 0;
    std::optional<FourPointOneRequestModel> fourPointOneRequestModel_;
    std::optional<FourPointTwoRequestModel> fourPointTwoRequestModel_;
    bool isFourPointTwoLoaded_ = false;
    bool isFourPointOneLoaded_ = false;
    std::optional<LeadInfoResponseModel> leadInfoResponseModel_;
    std::optional<std::vector<ProvinceInfos>> provinceInfos_;
    std::optional<LeadInfoResponseModel41> leadInfoResponseModel41_;
    std::optional<std::vector<ProvinceInfos>> provinceInfosHasBrannch_;
    bool shouldEnableUserNameRegisterZuv_ = true;
    QString errorEmail_;
    QString errorUserName_;
    QString errCardRegister_;
    int openVirtualCard_ = -1;
    QString errorVirtualCard_;
    QString errorAnswerQuestion_;
    bool errorReceiveCardBrannchCode_ = false;
    int openPrimeCard_ = -1;
    std::vector<EKycCard> listCards_;
    QString daoName_;
    QString daoNumber_;
    QString errorDao_;
};

// Step four's data, rules and back-end calls: the personal details (4.1), the services (4.2), the
// final OTP request and the success event. Screens read it, edit its two request models and call
// its operations. It lives for the whole run: the same lead coming back finds what its last visit
// left until a load replaces it, while another lead starts from nothing (forgetLead). Its code is split by job: data and setters (EKycStepFourNotifier.cpp), loads
// (EKycStepFourLoads.cpp), rules and their messages (EKycStepFourRules.cpp) and submissions
// (EKycStepFourSubmissions.cpp).
class EKycStepFourNotifier : public ChangeNotifier, private StepFourLeadState {
    Q_OBJECT
public:
    struct AccountPurpose {
        const char* code;
        const char* label;
    };
    // The account purposes by index: the 4.1 drop-down and the `uses` code of both records.
    static const std::array<AccountPurpose, 5>& accountPurposes();
    // The index of a purpose code; 0 ("OTHER") for an empty or unknown one.
    static int purposeIndexOf(const QString& uses);
    struct SecurityQuestion {
        const char* code;
        const char* label;
    };
    // The virtual card's security questions by position: the code is what the 4.2 request's
    // secretQuestion carries. The first one shows while the request holds none of them.
    static const std::array<SecurityQuestion, 2>& securityQuestions();
    // A referrer code that stands for the lead's introducer.
    static inline const QString kIntroducerDaoCode = QStringLiteral("19655");

    static inline const QString kRequiredField = QStringLiteral("Vui lòng nhập trường này");
    static inline const QString kIncompleteToast = QStringLiteral("Vui lòng nhập đầy đủ thông tin");
    static inline const QString kCheckInputToast = QStringLiteral("Vui lòng kiểm tra lại thông tin đã nhập");

    // --- 4.1 ---
    bool errorGender() const { return errorGender_; }
    bool residentalFourPointOneAddressError() const { return residentalFourPointOneAddressError_; }
    bool currentFourPointOneCityError() const { return currentFourPointOneCityError_; }
    bool currentFourPointOneDistrictError() const { return currentFourPointOneDistrictError_; }
    bool currentFourPointOneWardError() const { return currentFourPointOneWardError_; }
    bool currentFourPointOneAddressError() const { return currentFourPointOneAddressError_; }
    bool usePermantAddressAsCurrentAddress() const { return usePermantAddressAsCurrentAddress_; }
    int selectedUsesIndex() const { return selectedUsesIndex_; }
    bool isFourPointOneLoaded() const { return isFourPointOneLoaded_; }
    // A 4.1 load is running (the screen covers itself while it does).
    bool isFourPointOneLoading() const { return fourPointOneLoads_.running; }
    // The last 4.1 load ended without data (the screen then shows the generic message).
    bool fourPointOneLoadFailed() const { return fourPointOneLoads_.failed; }

    // --- 4.2 ---
    int receiveCardAt() const { return receiveCardAt_; }
    bool isReceiveAtCurrentAddressProvinceError() const { return isReceiveAtCurrentAddressProvinceError_; }
    bool isReceiveAtCurrentAddressDistrictError() const { return isReceiveAtCurrentAddressDistrictError_; }
    bool isReceiveAtCurrentAddressWardError() const { return isReceiveAtCurrentAddressWardError_; }
    bool isReceiveAtCurrentAddressAddressError() const { return isReceiveAtCurrentAddressAddressError_; }
    bool isFourPointTwoLoaded() const { return isFourPointTwoLoaded_; }
    bool isFourPointTwoLoading() const { return fourPointTwoLoads_.running; }
    bool fourPointTwoLoadFailed() const { return fourPointTwoLoads_.failed; }
    bool shouldEnableUserNameRegisterZuv() const { return shouldEnableUserNameRegisterZuv_; }
    const QString& errorEmail() const { return errorEmail_; }
    const QString& errorUserName() const { return errorUserName_; }
    const QString& errCardRegister() const { return errCardRegister_; }
    int openVirtualCard() const { return openVirtualCard_; }
    const QString& errorVirtualCard() const { return errorVirtualCard_; }
    const QString& errorAnswerQuestion() const { return errorAnswerQuestion_; }
    bool errorReceiveCardBrannchCode() const { return errorReceiveCardBrannchCode_; }
    int openPrimeCard() const { return openPrimeCard_; }
    const std::vector<EKycCard>& listCards() const { return listCards_; }
    // The debit-card offers are being read (the card picker spins meanwhile).
    bool isListCardsLoading() const { return cardOfferLoads_.running; }
    // The last read of the offers failed (the picker says so in place of the offers).
    bool listCardsLoadFailed() const { return cardOfferLoads_.failed; }
    const QString& daoName() const { return daoName_; }
    const QString& daoNumber() const { return daoNumber_; }
    const QString& errorDao() const { return errorDao_; }

    // --- both screens and the confirmation ---
    bool isLoading() const { return isLoading_; }
    bool isRegisterOTPLoading() const { return isRegisterOTPLoading_; }

    // The loaded records and the requests being edited. Reading one before its load has stored it
    // throws std::logic_error: screens read them only once the matching loaded flag is true.
    FourPointOneRequestModel& fourPointOneRequestModel() { return loaded(fourPointOneRequestModel_); }
    FourPointTwoRequestModel& fourPointTwoRequestModel() { return loaded(fourPointTwoRequestModel_); }
    const LeadInfoResponseModel& leadInfoResponseModel() { return loaded(leadInfoResponseModel_); }
    // Screen 4.1 keeps the typed permanent address line and chosen codes in its `data`.
    LeadInfoResponseModel41& leadInfoResponseModel41() { return loaded(leadInfoResponseModel41_); }
    const std::vector<ProvinceInfos>& provinceInfos() { return loaded(provinceInfos_); }
    const std::vector<ProvinceInfos>& provinceInfosHasBrannch() { return loaded(provinceInfosHasBrannch_); }

    // Another lead has started: everything of the last one goes, its busy marks included, and calls
    // still running for it are dropped when they answer.
    void forgetLead();

    // The gender choice a code stands for: 0 or 1 for the two choices, -1 for anything else (none).
    static int genderIndexOf(const QString& gender);

    // Setters: each stores its value and notifies (setDaoNumber does not notify); the clearing
    // ones take no argument.
    void setIsLoading(bool value);
    void setReceiveCardAt(int value);
    void setOpenPrimeCard(int value);
    void setOpenVirtualCard(int value);
    void setSelectedUsesIndex(int value);
    void setUsePermantAddressAsCurrentAddress(bool value);
    void setShouldEnableUserNameRegisterZuv(bool value);
    // A lookup still running for the code as it was answers a question no longer asked.
    void setDaoNumber(const QString& value);
    void setResidentalFourPointOneAddressError(bool value);
    void setCurrentFourPointOneAddressError(bool value);
    void setIsReceiveAtCurrentAddressAddressError(bool value);
    void setErrorGender();
    void setCurrentFourPointOneCityError();
    void setCurrentFourPointOneDistrictError();
    void setCurrentFourPointOneWardError();
    void setIsReceiveAtCurrentAddressProvinceError();
    void setIsReceiveAtCurrentAddressDistrictError();
    void setIsReceiveAtCurrentAddressWardError();
    void setErrorReceiveCardBrannchCode();
    void setErrCardRegister();
    void setErrorVirtualCard();

    // Toggles "the permanent address is also the current one" and the 4.1 request's isUseCurAddress.
    void checkUsePermantAddressAsCurrentAddress();

    // Address choices of the three choosers. Each stores the chosen level's code and name and
    // clears the levels under it when the choice is new, so no address mixes two provinces; the
    // current and delivery ones also clear that level's error mark.
    void chooseResidentialAddress(AddressLevel level, const QString& code, const QString& name);
    void chooseCurrentAddress(AddressLevel level, const QString& code, const QString& name);
    void chooseReceiveAtHomeAddress(AddressLevel level, const QString& code, const QString& name);

    // The calls below that take a context are made on behalf of the screen of that context (its
    // context()): an answer that comes after the screen is gone changes nothing. The default context
    // belongs to no screen.

    // Loads. Each clears its loaded flag, reads the lead and the two province lists and sets the
    // flag; a failure shows the generic message (unless the client already did) and ends the load.
    // Only the newest load of a screen counts. A saved place the lists do not hold is forgotten.
    QCoro::Task<void> loadLeadInfo41(BuildContext context = {});
    QCoro::Task<void> loadLeadInfo42(BuildContext context = {});
    // The debit-card offers. The 4.2 request keeps the lead's card while it is offered; otherwise it
    // takes the first offer, whichever of this and loadLeadInfo42 ends last. An empty list changes no
    // choice (the rules then refuse the card). A failure shows the generic message (unless the
    // client already did); only the newest read counts.
    QCoro::Task<void> getListCards(BuildContext context = {});
    // Looks up daoNumber (4 to 6 characters) and copies it into the 4.2 request; only the newest
    // lookup's answer is shown, and only while its code is still the one typed. A failed lookup shows
    // the generic message (unless the client already did).
    QCoro::Task<void> getDAO(BuildContext context = {});
    QCoro::Task<void> logEventEkycSuccess(QString accountNumber, QString transactionId);

    // --- rules ---
    bool validateFourPointOne();
    static bool isEmailValid(const QString& text);
    void validateEmail();
    bool validateUsernameZUV();
    bool validateFourPointTwo(const BuildContext& context);

    // --- submissions ---
    QCoro::Task<void> submitFourPointOne(BuildContext context);
    QCoro::Task<void> submitFourPointTwo(BuildContext context);
    QCoro::Task<void> registerOTPFinalStep(BuildContext context);

    // The 4.1 request as it is sent: the typed permanent line, and the permanent address as the
    // current one when the customer said so.
    FourPointOneRequestModel fourPointOneRequestToSend();
    // The 4.2 request as it is sent: the referrer code as typed, the e-mail as the online-banking
    // e-mail, no card or delivery data when the card was declined, and with a wanted card the
    // security question shown to the customer when the request holds none of them.
    FourPointTwoRequestModel fourPointTwoRequestToSend();

private:
    // Which loads of one screen run; only the newest one's answer counts.
    struct LoadRun {
        Question newest;
        bool running = false;
        bool failed = false;
    };

    template <class T>
    static T& loaded(std::optional<T>& value) {
        if (!value) throw std::logic_error("step-four data read before its load stored it");
        return *value;
    }
    void showDialogChooseCard(const BuildContext& context);
    // The e-mail rule without its notification.
    void checkEmail();
    // The 4.2 request's card stays when it is offered; otherwise the first offer takes its place.
    void preselectCard();
    bool isCardOffered(const QString& cardType) const;
    void takeLead41(const LeadInfoResponseModel41& answer);
    void takeLead42(const LeadInfoResponseModel& answer);
    void endLoad(LoadRun& run, bool failed);
    // Forgets every saved place code of the records that the stored lists do not hold: the choosers
    // show such a code as no choice, so the rules ask for one and none is sent.
    void forgetUnlistedPlaces();

    // Busy states of the submissions running now, for the lead of `lead_`.
    bool isLoading_ = false;
    bool isRegisterOTPLoading_ = false;

    // The lead the submissions are made for.
    Question lead_;
    // The referrer code looked up: asked again by each lookup and by each change of the code.
    Question daoLookup_;
    LoadRun fourPointOneLoads_;
    LoadRun fourPointTwoLoads_;
    LoadRun cardOfferLoads_;
};

}  // namespace ekyc
