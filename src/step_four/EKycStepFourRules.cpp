/*
 * Checks the step-four requests before they are sent and records each failure on the holder as an
 * error member (a message string or a flag) for the pages to show. Single-field checks such as the
 * e-mail and user-name ones set their message and then notify listeners so the page redraws.
 * validateFourPointTwo runs the whole services check: it reuses checkEmail and
 * validateUsernameZUV, opens a dialog when the chosen card type is not offered, notifies once at
 * the end and shows a toast on failure.
 */
#include "step_four/EKycStepFourNotifier.h"

#include <QLabel>
#include <QRegularExpression>
#include <utility>

#include "helpers/ToastHelper.h"
#include "step_four/StepFourRecordCopy.h"
#include "components/EKycAlertDialog.h"

// The holder's rules: what the personal details and the services must hold before they are sent, and
// the messages that say what is missing.

namespace ekyc {
namespace {

using namespace step_four;

// What the services page says is missing or wrong.
const QString kEmailMissing = QStringLiteral("Vui lòng nhập địa chỉ email");
const QString kEmailInvalid = QStringLiteral("Địa chỉ email không hợp lệ");
const QString kUserNameMissing = QStringLiteral("Vui lòng nhập tên đăng nhập");
const QString kUserNameShape = QStringLiteral("Vui lòng nhập đúng định dạng và từ 6 đến 50 ký tự");
const QString kCardUnanswered = QStringLiteral("Quý khách vui lòng lựa chọn mở thẻ hoặc không");
const QString kVirtualCardUnanswered = QStringLiteral("Quý khách vui lòng lựa chọn mở thẻ phi vật lý (Thẻ ảo) hoặc không");
const QString kAnswerMissing = QStringLiteral("Vui lòng nhập câu trả lời");
const QString kChooseCardType = QStringLiteral("Vui lòng chọn một loại thẻ");

}  // namespace

bool EKycStepFourNotifier::validateFourPointOne() {
    // Without a 4.1 request there is nothing to check: false, with no mark set.
    if (!fourPointOneRequestModel_) return false;
    const Request41& request = *fourPointOneRequestModel_;
    bool valid = true;
    // A gender the page cannot show as chosen is no answer.
    if (genderIndexOf(request.gender) < 0) {
        errorGender_ = true;
        notifyListeners();
        valid = false;
    }
    // Current-address codes are needed only when isUseCurAddress is false; these address failures
    // set no mark and send no notification.
    if (!request.isUseCurAddress && (request.currentProvinceCode.isEmpty() || request.currentDistrictCode.isEmpty() ||
                                     request.currentWardCode.isEmpty()))
        valid = false;
    if (request.residentialProvinceCode.isEmpty() || request.residentialDistrictCode.isEmpty() ||
        request.residentialWardCode.isEmpty())
        valid = false;
    return valid;
}

bool EKycStepFourNotifier::isEmailValid(const QString& text) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-z0-9_.-]{5,32}@[a-z0-9]{2,}(\\.[a-z0-9]{2,4}){1,2}")));
    return pattern.match(text).hasMatch();
}

// Sets the message without notifying, so validateFourPointTwo can gather every mark before its
// single notification.
void EKycStepFourNotifier::checkEmail() {
    const QString& email = fourPointTwoRequestModel().email;
    if (email.isEmpty()) errorEmail_ = kEmailMissing;
    else if (!isEmailValid(email)) errorEmail_ = kEmailInvalid;
    else errorEmail_.clear();
}

void EKycStepFourNotifier::validateEmail() {
    checkEmail();
    notifyListeners();
}

// Sets or clears the user-name message and notifies; the length check and the pattern both require
// 6 to 50 characters from the allowed set.
bool EKycStepFourNotifier::validateUsernameZUV() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9@_.-]{6,50}")));
    const QString& userName = fourPointTwoRequestModel().userNameRegisterZuv;
    bool valid = false;
    if (userName.isEmpty()) errorUserName_ = kUserNameMissing;
    else if (userName.size() < 6 || !pattern.match(userName).hasMatch()) errorUserName_ = kUserNameShape;
    else {
        errorUserName_.clear();
        valid = true;
    }
    notifyListeners();
    return valid;
}

// One acknowledge button with an empty handler; the dialog only informs.
void EKycStepFourNotifier::showDialogChooseCard(const BuildContext& context) {
    std::vector<EKycAlertDialog::Action> actions;
    actions.push_back({QStringLiteral("Đồng ý"), {}});
    EKycAlertDialog::open(context, new EKycAlertDialog(QStringLiteral("alert_dialog_choose_card"),
                                                       QStringLiteral("Thông báo"),
                                                       dialogParagraph(kChooseCardType),
                                                       std::move(actions)));
}

bool EKycStepFourNotifier::validateFourPointTwo(const BuildContext& context) {
    Request42& request = fourPointTwoRequestModel();
    bool valid = true;
    // An empty name is caught again by validateUsernameZUV below, which sets the same message.
    if (request.userNameRegisterZuv.isEmpty()) {
        errorUserName_ = kUserNameMissing;
        valid = false;
    }
    checkEmail();
    if (!errorEmail_.isEmpty()) valid = false;
    // A card is asked for only with a type on offer, however many offers came (none, when they
    // failed): a type kept by the lead but offered no more would be refused.
    if (request.isRegisterCard == true && !isCardOffered(request.cardRegister)) {
        showDialogChooseCard(context);
        valid = false;
    }
    if (!validateUsernameZUV()) valid = false;
    // -1 means the open-card question has not been answered yet.
    if (openPrimeCard_ == -1) {
        errCardRegister_ = kCardUnanswered;
        valid = false;
    }
    // The virtual-card, security-answer and delivery checks apply only when openPrimeCard_ is 0.
    if (openPrimeCard_ == 0) {
        if (openVirtualCard_ == -1) {
            errorVirtualCard_ = kVirtualCardUnanswered;
            valid = false;
        } else {
            errCardRegister_.clear();
        }
        if (request.answerQuestion.isEmpty()) {
            errorAnswerQuestion_ = kAnswerMissing;
            valid = false;
        } else {
            errorAnswerQuestion_.clear();
        }
        // For example, with province and district codes set but the ward code empty, only the ward
        // mark is raised and the check fails.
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
    // The branch is required whatever the card answers, and this mark is recomputed on every call,
    // so it also clears once a branch is chosen.
    errorReceiveCardBrannchCode_ = request.receiveCardBranchCode.isEmpty();
    if (errorReceiveCardBrannchCode_) valid = false;
    notifyListeners();
    // A single toast covers every failure; passing checks show nothing.
    if (!valid) ToastHelper::show(kCheckInputToast);
    return valid;
}

}  // namespace ekyc
