/*
 * Keeps the state of the account-number step: phone-number mode or tail mode, the typed tail, its
 * length range, the offer rows with their length chips, and the busy marks the page reads. Setters
 * change one field and call notifyListeners so listening widgets redraw. A change to the mode,
 * tail or range calls queryChanged, so a search still running for the old values is dropped. The
 * three coroutines call StepTwoApi. A successful phone choice, offer selection or decline ends in
 * navigateStep, which clears the state and pushes the screen that follows lastStep_.
 */
#include "step_two/EKycStepTwoNotifier.h"

#include <QLocale>
#include <cmath>

#include "apis/CallFailure.h"
#include "apis/StepTwoApi.h"
#include "app/StepRouter.h"
#include "helpers/EventHelper.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "utils/ScopeExit.h"
#include "step_one/EKycStepOneNotifier.h"

namespace ekyc {
namespace {

const QString kSuccess = QStringLiteral("SUCCESS");
const QString kInput = QStringLiteral("REGISTER_ESODEP_NUMBER_INPUT");
const QString kInputAdjust = QStringLiteral("REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ");

// Sends the same length under two event names, each with its own account_type value; the phone
// path passes "10", the tail path the range text such as "3-6", and the decline passes an empty
// string.
void sendInputEvents(const QString& luckyType, const QString& adjustType, const QString& length) {
    EventHelper::registerEvents(kInput, {{QStringLiteral("account_type"), luckyType},
                                         {QStringLiteral("account_length"), length}});
    EventHelper::registerEvents(kInputAdjust, {{QStringLiteral("account_type"), adjustType},
                                               {QStringLiteral("account_length"), length}});
}

// Kept out of the coroutines: GCC 12 destroys the temporaries of a conditional expression twice there.
// For the same reason the coroutines below pass only named values to what they co_await.
void sendChooseEvent(double fee) {
    EventHelper::registerEvent(QStringLiteral("REGISTER_ESODEP_CHOOSE_ACCOUNT"), QStringLiteral("luckyaccount_paid"),
                               fee == 0 ? QStringLiteral("no") : QStringLiteral("yes"));
}

// The offer groups of a search answer, in order, with the chip each one gets.
struct OfferGroup {
    // Pointer to the offer list of this group inside the answer's data, read in takeSearchAnswer
    // as answer.data.*member.
    std::vector<DataItem> SearchSpecialAccountResponseModel::Data::*member;
    int length;
    const char* label;
};
// Kept in rising length order, so the rows and chips come out shortest numbers first.
const OfferGroup kGroups[] = {
    {&SearchSpecialAccountResponseModel::Data::vip3, 3, "TK 3 - 4 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip4, 4, "TK 4 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip5, 5, "TK 5 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip6, 6, "TK 6 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip7, 7, "TK 7 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip8, 8, "TK 8 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip9, 9, "TK 9 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip10, 10, "TK 10 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip11, 11, "TK 11 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip12, 12, "TK 12 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip13, 13, "TK 13 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip14, 14, "TK 14 ký tự"},
    {&SearchSpecialAccountResponseModel::Data::vip15, 15, "TK 15 ký tự"},
};

}  // namespace

void EKycStepTwoNotifier::setLastStep(const QString& lastStep) {
    lastStep_ = lastStep;
    notifyListeners();
}

void EKycStepTwoNotifier::initTailNumberTypeDropDownButtonList() {
    // The value column is the range text the search request sends; the index is what
    // selectedTailNumberType_ holds and what rangeIndexForLength returns.
    tailNumberTypes_ = {{0, QStringLiteral("3 đến 6 số"), QStringLiteral("3-6")},
                        {1, QStringLiteral("7 đến 9 số"), QStringLiteral("7-9")},
                        {2, QStringLiteral("10 đến 12 số"), QStringLiteral("10-12")},
                        {3, QStringLiteral("13 đến 15 số"), QStringLiteral("13-15")}};
}

void EKycStepTwoNotifier::queryChanged() {
    // isLoading_ is lowered here without notifying; the caller's own notifyListeners, or the next
    // one, shows it.
    query_.askAgain();
    isLoading_ = false;
}

void EKycStepTwoNotifier::setSpecialNumberType(const QString& mode) {
    if (mode != specialNumberType_) queryChanged();
    specialNumberType_ = mode;
    notifyListeners();
}

void EKycStepTwoNotifier::setTailNumber(const QString& tail) {
    // Does not notify by itself; onTailNumberChanged notifies through setSelectedTailNumberType
    // right after.
    if (tail != tailNumber_) queryChanged();
    tailNumber_ = tail;
}

void EKycStepTwoNotifier::setSelectedTailNumberType(int index) {
    // Keeps the index valid for tailNumberTypes_.at() in searchSpecialAccount.
    if (index < 0 || index > 3) return;
    // Only a real change drops a running search, so selecting the same range again leaves it
    // running.
    if (index != selectedTailNumberType_) queryChanged();
    selectedTailNumberType_ = index;
    notifyListeners();
}

void EKycStepTwoNotifier::setIsLoading(bool value) {
    isLoading_ = value;
    notifyListeners();
}

void EKycStepTwoNotifier::setIsLoadingUnselectedAccount(bool value) {
    isLoadingUnselectedAccount_ = value;
    notifyListeners();
}

void EKycStepTwoNotifier::setSelectingAccountNumber(const QString& accountNumber) {
    selectingAccountNumber_ = accountNumber;
    notifyListeners();
}

void EKycStepTwoNotifier::setSelectedEKycStepTwoSelectButtonIndex(int index) {
    selectedEKycStepTwoSelectButtonIndex_ = index;
    notifyListeners();
}

// Does not notify; clearSearchWhenSelectPhoneNumber, forgetLead and navigateStep do it after
// calling this.
void EKycStepTwoNotifier::resetSearch() {
    queryChanged();
    specialNumberType_ = kPhoneNumberType;
    tailNumber_.clear();
    selectedTailNumberType_ = 0;
    lstEKycAccountListModel_.clear();
    lstEKycStepTwoSelectButtonModel_.clear();
    selectedEKycStepTwoSelectButtonIndex_ = 0;
}

void EKycStepTwoNotifier::clearSearchWhenSelectPhoneNumber() {
    resetSearch();
    notifyListeners();
}

void EKycStepTwoNotifier::clearData() {
    resetSearch();
    isLoading_ = false;
    isLoadingUnselectedAccount_ = false;
    selectingAccountNumber_.clear();
}

void EKycStepTwoNotifier::forgetLead() {
    // Asking lead_ again stops the busy resets of selections and declines already running from
    // touching this lead's state.
    lead_.askAgain();
    clearData();
    notifyListeners();
}

int EKycStepTwoNotifier::getCurrentSelectedAccountLength() const {
    // Chips are matched by id, not by position; ids count only the groups that had offers, so id 0
    // is the first non-empty group.
    for (const auto& chip : lstEKycStepTwoSelectButtonModel_) {
        if (chip.id != selectedEKycStepTwoSelectButtonIndex_) continue;
        bool ok = false;
        const int length = chip.value.toInt(&ok);
        return ok ? length : 0;
    }
    return 0;
}

int EKycStepTwoNotifier::rangeIndexForLength(int length) {
    // For example a tail of 8 digits gives 1, the "7-9" range; an empty tail or one longer than 15
    // falls back to 0.
    if (length >= 3 && length <= 6) return 0;
    if (length >= 7 && length <= 9) return 1;
    if (length >= 10 && length <= 12) return 2;
    if (length >= 13 && length <= 15) return 3;
    return 0;
}

void EKycStepTwoNotifier::onTailNumberChanged(const QString& text) {
    setTailNumber(text);
    setSelectedTailNumberType(rangeIndexForLength(int(text.size())));  // notifies
}

std::optional<double> EKycStepTwoNotifier::readFee(const QString& fee) {
    QLocale reader = QLocale::c();
    // Only a plain number such as "150000" or "150000.5" passes; "150,000" is rejected, as is
    // anything that is not finite.
    reader.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(fee.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

void EKycStepTwoNotifier::takeSearchAnswer(const SearchSpecialAccountResponseModel& answer, bool isPhone) {
    // Counts only the groups that have offers. For example, with vip4 holding two offers and vip7
    // one, three rows are added and two chips with ids 0 and 1 and values "4" and "7".
    int chips = 0;
    for (const OfferGroup& group : kGroups) {
        const std::vector<DataItem>& offers = answer.data.*(group.member);
        if (offers.empty()) continue;
        for (const DataItem& offer : offers)
            lstEKycAccountListModel_.push_back(
                {0, offer.account, offer.onlineFeeAmount, offer.offlineFeeAmount, group.length, isPhone});
        lstEKycStepTwoSelectButtonModel_.push_back(
            {chips++, QString::fromUtf8(group.label), QString::number(group.length)});
    }
    // Appends to the lists; searchSpecialAccount clears both before the call, so the rows and
    // chips hold one answer only.
    if (chips > 0) selectedEKycStepTwoSelectButtonIndex_ = 0;
}

QCoro::Task<void> EKycStepTwoNotifier::searchSpecialAccount(BuildContext context) {
    // The question this search answers; once it changes, the answer is for nobody and the busy state
    // has been lowered already.
    const Question::Asking asked = query_.current();
    const BuildContext answering = context.askingFor(asked);
    // Raises the busy mark before the lists are cleared, so listeners see both in the one
    // notification below.
    setIsLoading(true);
    const ScopeExit idle(asked.ifCurrent([this] { setIsLoading(false); }));
    lstEKycAccountListModel_.clear();
    lstEKycStepTwoSelectButtonModel_.clear();
    notifyListeners();
    try {
        // Phone mode does not list offers: a successful answer selects the phone number and moves
        // on.
        if (!isTailMode()) {
            // In phone mode the phone number read from step one is sent with the phone flag set.
            const QString phone = context.read<EKycStepOneNotifier>().phoneNumber();
            QCoro::Task<SelectAccountResponseModel> request =
                whileShown(answering, [&] { return StepTwoApi().selectSpecialAccount(phone, true); });
            const SelectAccountResponseModel answer = co_await std::move(request);
            if (answer.status == kSuccess) {
                sendInputEvents(QStringLiteral("lucky_account"), QStringLiteral("Phonenumber"), QStringLiteral("10"));
                navigateStep(context);
            }
        } else {
            // Fills the ranges on first use, so at() below always finds index 0 to 3.
            if (tailNumberTypes_.empty()) initTailNumberTypeDropDownButtonList();
            const QString range = tailNumberTypes_.at(size_t(selectedTailNumberType_)).value;
            const SearchSpecialAccountRequestModel body{range, tailNumber_, false};
            QCoro::Task<SearchSpecialAccountResponseModel> request =
                whileShown(answering, [&] { return StepTwoApi().searchSpecialAccount(body); });
            const SearchSpecialAccountResponseModel answer = co_await std::move(request);
            if (answer.status == kSuccess) {
                sendInputEvents(QStringLiteral("lucky_account"), QStringLiteral("esodep"), range);
                // body.isPhone is false here, so every row added is marked as a special number.
                takeSearchAnswer(answer, body.isPhone);
            }
            // Notifies even on a non-success status, so the page shows the emptied lists.
            notifyListeners();
        }
    } catch (const std::exception& e) {
        reportCallFailure(e);
    }
}

// row is taken by value because the coroutine outlives the button lambda that calls it.
QCoro::Task<void> EKycStepTwoNotifier::selectSpecialAccount(BuildContext context, EKycAccountListModel row) {
    const Question::Asking lead = lead_.current();
    setSelectingAccountNumber(row.accountNumber);
    // Carried out of the inner block, so the selecting mark is lowered before the fee is read and
    // navigation starts.
    std::optional<SelectAccountResponseModel> answer;
    {
        // The mark is its lead's: another lead has lowered it already, and may have raised its own.
        const ScopeExit idle(lead.ifCurrent([this] { setSelectingAccountNumber(QString()); }));
        try {
            const bool isPhone = row.isPhone;
            QCoro::Task<SelectAccountResponseModel> request = whileShown(
                context.askingFor(lead), [&] { return StepTwoApi().selectSpecialAccount(row.accountNumber, isPhone); });
            const SelectAccountResponseModel result = co_await std::move(request);
            answer = result;
        } catch (const std::exception& e) {
            reportCallFailure(e);
        }
    }
    if (!answer || answer->status != kSuccess) co_return;
    // A fee text that is not a number ends the choice here: no choose event is sent and the step
    // does not move on.
    const std::optional<double> fee = readFee(row.fee);
    if (!fee) co_return;
    sendChooseEvent(*fee);
    navigateStep(context);
}

// Runs like selectSpecialAccount, guarded by its own busy mark and the same lead, but sends no
// account.
QCoro::Task<void> EKycStepTwoNotifier::uselectedSpecialAccount(BuildContext context) {
    const Question::Asking lead = lead_.current();
    setIsLoadingUnselectedAccount(true);
    std::optional<StepTwoUnSelectSpecialAccountResponseModal> answer;
    {
        const ScopeExit idle(lead.ifCurrent([this] { setIsLoadingUnselectedAccount(false); }));
        try {
            QCoro::Task<StepTwoUnSelectSpecialAccountResponseModal> request =
                whileShown(context.askingFor(lead), [] { return StepTwoApi().uselectedSpecialAccount(); });
            const StepTwoUnSelectSpecialAccountResponseModal result = co_await std::move(request);
            answer = result;
        } catch (const std::exception& e) {
            reportCallFailure(e);
        }
    }
    if (!answer || answer->status != kSuccess) co_return;
    // Sends an empty length, since no account was chosen.
    sendInputEvents(QStringLiteral("normal_account"), QStringLiteral("normal_account"), QString());
    navigateStep(context);
}

void EKycStepTwoNotifier::navigateStep(const BuildContext& context) {
    clearData();
    // The step page stays under the next one; it must not keep showing the choice just cleared.
    notifyListeners();
    // When the last step leads nowhere, the state has already been cleared and the page stays.
    const StepTarget target = routeAfterAccountChoice(lastStep_);
    if (target.screen == StepScreen::none) return;
    context.navigator().push(createStepScreen(context, target));
}

}  // namespace ekyc
