#pragma once
#include <QString>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

#include "components/EKycDropdownButton.h"
#include "platform/BuildContext.h"
#include "platform/ChangeNotifier.h"
#include "platform/Question.h"
#include "step_two/account_list/EKycAccountListModel.h"
#include "step_two/select_buttons/EKycStepTwoSelectButtonModel.h"

namespace ekyc {

struct SearchSpecialAccountResponseModel;

// The account-number choice: the phone number itself, or a special number found by its last
// digits, grouped by length with a fee each; declining a special number is a choice too. Once the
// number is settled it opens the next step by the lead's last step. Lives for the whole run.
class EKycStepTwoNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    static inline const QString kPhoneNumberType = QStringLiteral("SPECIAL_NUMBER_TYPE_PHONE_NUMBER");
    static inline const QString kTailNumberType = QStringLiteral("SPECIAL_NUMBER_TYPE_TAIL_NUMBER");
    static constexpr int kTailMaxLength = 15;

    const QString& lastStep() const { return lastStep_; }
    const QString& specialNumberType() const { return specialNumberType_; }
    bool isTailMode() const { return specialNumberType_ == kTailNumberType; }
    const QString& tailNumber() const { return tailNumber_; }
    bool isLoading() const { return isLoading_; }
    const std::vector<EKycDropDownButtonModel>& tailNumberTypes() const { return tailNumberTypes_; }
    int selectedTailNumberType() const { return selectedTailNumberType_; }
    const std::vector<EKycAccountListModel>& lstEKycAccountListModel() const { return lstEKycAccountListModel_; }
    bool isLoadingUnselectedAccount() const { return isLoadingUnselectedAccount_; }
    int selectedEKycStepTwoSelectButtonIndex() const { return selectedEKycStepTwoSelectButtonIndex_; }
    const std::vector<EKycStepTwoSelectButtonModel>& lstEKycStepTwoSelectButtonModel() const {
        return lstEKycStepTwoSelectButtonModel_;
    }
    const QString& selectingAccountNumber() const { return selectingAccountNumber_; }

    void setLastStep(const QString& lastStep);
    void initTailNumberTypeDropDownButtonList();
    void setSpecialNumberType(const QString& mode);
    void setTailNumber(const QString& tail);
    // Ignored outside the four ranges.
    void setSelectedTailNumberType(int index);
    void setIsLoading(bool value);
    void setIsLoadingUnselectedAccount(bool value);
    void setSelectingAccountNumber(const QString& accountNumber);
    void setSelectedEKycStepTwoSelectButtonIndex(int index);
    void clearSearchWhenSelectPhoneNumber();
    void clearData();
    // Another lead has started: the choice, the tail, the offers and the busy marks were the last
    // lead's, and its calls still running answer nobody. (The same lead coming back finds them.)
    void forgetLead();
    // The chosen chip's length; 0 when there is no such chip or its value is not a number.
    int getCurrentSelectedAccountLength() const;

    // The tail field's change: stores the tail and picks the range by its length.
    void onTailNumberChanged(const QString& text);
    // The range for a tail of `length` characters.
    static int rangeIndexForLength(int length);

    QCoro::Task<void> searchSpecialAccount(BuildContext context);
    QCoro::Task<void> selectSpecialAccount(BuildContext context, EKycAccountListModel row);
    QCoro::Task<void> uselectedSpecialAccount(BuildContext context);
    void navigateStep(const BuildContext& context);

    // A fee text read as a decimal number; none when it is not one.
    static std::optional<double> readFee(const QString& fee);

private:
    // Back to phone-number mode with no tail, chips or rows.
    void resetSearch();
    // The choice, the tail or the range now asks another question: a search still running answers
    // the old one, so its answer is dropped and the page is no longer busy with it.
    void queryChanged();
    void takeSearchAnswer(const SearchSpecialAccountResponseModel& answer, bool isPhone);

    QString lastStep_;
    QString specialNumberType_ = kPhoneNumberType;
    QString tailNumber_;
    bool isLoading_ = false;
    std::vector<EKycDropDownButtonModel> tailNumberTypes_;
    int selectedTailNumberType_ = 0;
    std::vector<EKycAccountListModel> lstEKycAccountListModel_;
    bool isLoadingUnselectedAccount_ = false;
    int selectedEKycStepTwoSelectButtonIndex_ = 0;
    std::vector<EKycStepTwoSelectButtonModel> lstEKycStepTwoSelectButtonModel_;
    QString selectingAccountNumber_;

    // What a search asks (the choice, the tail, the range), asked again at each change and by a
    // cleared search: an answer that comes after answers a question the customer no longer asks.
    Question query_;
    // The lead the selections and the decline are made for.
    Question lead_;
};

}  // namespace ekyc
