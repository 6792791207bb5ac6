// The registration's rules on their own: field checks, range choice, fee texts, the OTP code by
// box position and the attempt counters, and the alert dialog's layout.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <QPointer>

#include "ekyc_otp/EKycOTPNotifier.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "platform/Navigator.h"
#include "platform/ProviderContainer.h"
#include "platform/RootWindow.h"
#include "components/EKycAlertDialog.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/account_list/EKycAccountList.h"
#include "step_two/fee_modal/FeeDetailModalNotifier.h"
#include "support/TestSupport.h"

using namespace ekyc;

TEST(AlertDialog, ShowsItsTextWithoutScrollingAndStacksActionsThatDoNotFit) {
    auto* body = dialogParagraph(QStringLiteral("Quý khách đã có bản ghi trước đó với số điện thoại 093****001, quý "
                                                "khách có chắc muốn thay đổi số điện thoại không?"));
    EKycAlertDialog dialog(QStringLiteral("d"), QStringLiteral("Thông báo"), body,
                           {{QStringLiteral("Sử dụng SĐT mới"), {}}, {QStringLiteral("Tiếp tục sử dụng SĐT cũ"), {}}});
    // The dialog is sized to exactly the height it asks for at 310 px, so a scroll range of zero
    // means the text fits at that height. Each button being at least as wide as its size hint and
    // lying inside the dialog means long action labels are stacked rather than squeezed.
    const int height = dialog.heightForWidth(310);
    dialog.resize(310, height);
    dialog.show();
    QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "height " << height;
    for (auto* button : dialog.findChildren<QAbstractButton*>()) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_TRUE(dialog.rect().contains(button->geometry())) << button->text().toStdString();
    }
}

namespace {

// A phone window whose navigator carries the toasts, and the registration's holders.
class HolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 20 ms display time makes toasts go away quickly; TearDown waits for them and then sets
        // the time back to 0.
        ToastHelper::setDisplayMsForTesting(20);
        AppConfig::instance().setBuildContext(context());
        // A base route is pushed first, so screens pushed later sit above it.
        window.navigator().push(new QWidget);
        QObject::connect(&window.navigator(), &Navigator::routesChanged, [this] {
            // The "seen" property makes each toast route's accessible name be recorded only once,
            // however many times routesChanged fires.
            for (Route* route : window.navigator().routes())
                if (route->content() && route->content()->property("toastError").isValid() &&
                    !route->property("seen").toBool()) {
                    route->setProperty("seen", true);
                    toasts << route->content()->accessibleName();
                }
        });
    }
    void TearDown() override {
        test::waitUntil([] { return !ToastHelper::isShowing(); });
        ToastHelper::setDisplayMsForTesting(0);
    }
    BuildContext context() { return BuildContext(&providers, &window); }
    // Counts only the changed signals emitted during action; the connection is removed before
    // returning.
    int notificationsOf(ChangeNotifier& holder, const std::function<void()>& action) {
        int count = 0;
        auto connection = QObject::connect(&holder, &ChangeNotifier::changed, [&] { ++count; });
        action();
        QObject::disconnect(connection);
        return count;
    }

    ProviderContainer providers;
    RootWindow window;
    QStringList toasts;
};

}  // namespace

TEST(StepOneRules, APhoneNumberIsTenDigitsFromZeroThenOneToNine) {
    // The cases reject a second digit of 0, a leading "+", letters, a full-width digit, and
    // lengths of nine and eleven.
    const std::pair<const char*, bool> cases[] = {
        {"0912345678", true},  {"0112345678", true},   {"091234567", false}, {"09123456789", false},
        {"1912345678", false}, {"0012345678", false},  {"09123a5678", false}, {"", false},
        {"+841234567", false}, {"0９12345678", false},
    };
    for (const auto& [phone, valid] : cases) {
        SCOPED_TRACE(phone);
        EXPECT_EQ(EKycStepOneNotifier::isValidPhoneNumber(QString::fromUtf8(phone)), valid);
    }
}

TEST_F(HolderTest, StepOneFieldsStoreWithinTheirLimitsAndClearTheirErrors) {
    EKycStepOneNotifier stepOne;
    // A nine-digit number is stored without a notification; only validatePhoneNumber reports it,
    // with one notification.
    EXPECT_EQ(notificationsOf(stepOne, [&] { stepOne.setPhoneNumber("091234567"); }), 0);
    EXPECT_EQ(notificationsOf(stepOne, [&] { stepOne.validatePhoneNumber(); }), 1);
    EXPECT_EQ(stepOne.errorPhoneNumber(), EKycStepOneNotifier::kPhoneError);
    EXPECT_EQ(notificationsOf(stepOne, [&] { stepOne.setPhoneNumber("0912345678"); }), 1);
    EXPECT_EQ(stepOne.errorPhoneNumber(), "") << "the tenth digit clears the error";
    EXPECT_EQ(notificationsOf(stepOne, [&] { stepOne.setPhoneNumber("09123456789"); }), 0);
    EXPECT_EQ(stepOne.phoneNumber(), "0912345678") << "an eleventh character is not stored";

    // A valid number's check leaves an earlier error in place.
    stepOne.setPhoneNumber("1912345678");
    stepOne.validatePhoneNumber();
    stepOne.setPhoneNumber("091234567");
    stepOne.setPhoneNumber("0912345677");
    // onSubmit with an empty identity number sets kIdError; the loop then shows that ten- and
    // eleven-digit numbers are rejected as well.
    stepOne.onSubmit(context());
    EXPECT_EQ(stepOne.errorIdNumber(), EKycStepOneNotifier::kIdError) << "an empty identity number";
    for (const char* id : {"0790900012", "07909000123"}) {
        stepOne.setIdNumber(QString::fromUtf8(id));
        EXPECT_EQ(stepOne.errorIdNumber(), "") << "typing clears the error without a notification";
        stepOne.onSubmit(context());
        EXPECT_EQ(stepOne.errorIdNumber(), EKycStepOneNotifier::kIdError) << id;
    }
    // Twelve digits are stored with one notification; a thirteenth character is refused without
    // one.
    EXPECT_EQ(notificationsOf(stepOne, [&] { stepOne.setIdNumber("079090001234"); }), 1);
    EXPECT_EQ(notificationsOf(stepOne, [&] { stepOne.setIdNumber("0790900012345"); }), 0);
    EXPECT_EQ(stepOne.idNumber(), "079090001234");
    EXPECT_FALSE(stepOne.isLoading()) << "nothing was sent";
}

TEST_F(HolderTest, TheOtpCodeIsTheDigitsByBoxPosition) {
    EKycOTPNotifier otp;
    // Digits can be set in any order. otp() joins the non-empty boxes in box order, so box 0 "2"
    // and box 2 "6" with box 1 empty give "26".
    otp.setOtpDigit(2, "6");
    otp.setOtpDigit(0, "2");
    EXPECT_EQ(otp.otp(), "26");
    for (auto [box, digit] : std::vector<std::pair<int, const char*>>{{5, "0"}, {1, "4"}, {4, "1"}, {3, "8"}})
        otp.setOtpDigit(box, QString::fromUtf8(digit));
    EXPECT_EQ(otp.otp(), "246810");
    EXPECT_TRUE(otp.isOtpFull());
    otp.setOtpDigit(1, "");
    EXPECT_EQ(otp.otp(), "26810");
    EXPECT_FALSE(otp.isOtpFull());
    // Only the first character of "47" is kept.
    otp.setOtpDigit(1, "47");
    EXPECT_EQ(otp.otpDigit(1), "4") << "one digit per box";
    otp.setOtpDigit(6, "9");
    EXPECT_EQ(otp.otp(), "246810") << "there is no seventh box";
    otp.clearOtp();
    EXPECT_EQ(otp.otp(), "");
    EXPECT_FALSE(otp.isOtpFull()) << "a cleared code is not full";
}

TEST_F(HolderTest, TheFourthResendOrWrongCodeEndsTheAttempt) {
    EKycOTPNotifier otp;
    // The first three resends succeed; the fourth returns false and raises kLimitMessage as one
    // toast.
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(otp.increaseResendOtpCount()) << i;
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(otp.increaseResendOtpCount());
    EXPECT_EQ(toasts, QStringList{EKycOTPNotifier::kLimitMessage});
    EXPECT_FALSE(otp.increaseResendOtpCount()) << "only clearData starts the count again";

    // A QPointer becomes null if the route is deleted, so the checks below cover a deleted route
    // as well as a closed one.
    QPointer<Route> screen = window.navigator().push(new QWidget);
    for (int i = 1; i <= 3; ++i) otp.increaseWrongOtpCount(context(), screen);
    EXPECT_TRUE(screen && screen->isOpen());
    // The fourth wrong code resets the count to 0 and closes the screen. The total of 3 toasts
    // includes the earlier resend-limit toast.
    otp.increaseWrongOtpCount(context(), screen);
    EXPECT_EQ(otp.wrongOtpCount(), 0);
    EXPECT_FALSE(screen && screen->isOpen()) << "the OTP screen itself is closed, not the toast above it";
    EXPECT_EQ(toasts.size(), 3);

    otp.clearData();
    EXPECT_EQ(otp.resendOtpCount(), 0);
    EXPECT_TRUE(otp.increaseResendOtpCount());
}

TEST(StepTwoRules, TheTailLengthPicksTheRange) {
    // 0 to 6 map to range 0, 7–9 to 1, 10–12 to 2, 13–15 to 3, and 16 falls back to 0.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 0},  {3, 0},  {6, 0},  {7, 1},  {9, 1},
                                         {10, 2}, {12, 2}, {13, 3}, {15, 3}, {16, 0}};
    for (const auto& [length, index] : cases) EXPECT_EQ(EKycStepTwoNotifier::rangeIndexForLength(length), index) << length;

    EKycStepTwoNotifier stepTwo;
    stepTwo.initTailNumberTypeDropDownButtonList();
    QStringList ranges;
    for (const auto& r : stepTwo.tailNumberTypes()) ranges << QString::number(r.id) + " " + r.label + " " + r.value;
    EXPECT_EQ(ranges, (QStringList{"0 3 đến 6 số 3-6", "1 7 đến 9 số 7-9", "2 10 đến 12 số 10-12", "3 13 đến 15 số 13-15"}));
    // Nine characters pick range 1; setting 7 afterwards is ignored.
    stepTwo.onTailNumberChanged("123456789");
    EXPECT_EQ(stepTwo.selectedTailNumberType(), 1);
    stepTwo.setSelectedTailNumberType(7);
    EXPECT_EQ(stepTwo.selectedTailNumberType(), 1) << "outside the four ranges";
    EXPECT_EQ(stepTwo.getCurrentSelectedAccountLength(), 0) << "no chip";
}

TEST(StepTwoRules, FeesShowAsFreeOrAsSpacedAmounts) {
    // Only the exact text "0" reads "Miễn phí"; "0.0" is shown as "0 VND". Thousands are split by
    // spaces, a trailing ".0" and surrounding spaces are dropped, and text that does not parse is
    // returned unchanged.
    const std::pair<const char*, const char*> fees[] = {
        {"0", "Miễn phí"},        {"0.0", "0 VND"},          {"1500000", "1 500 000 VND"},
        {"20000000.0", "20 000 000 VND"}, {"950", "950 VND"}, {" 5000 ", "5 000 VND"},
        {"1,500", "1,500"},       {"abc", "abc"},            {"", ""},
    };
    for (const auto& [fee, shown] : fees) EXPECT_EQ(EKycAccountList::feeText(QString::fromUtf8(fee)), QString::fromUtf8(shown)) << fee;
    EXPECT_EQ(EKycAccountList::offlineFeeText("0"), "0 VND");
    EXPECT_EQ(EKycAccountList::offlineFeeText("1800000"), "1 800 000 VND");
    // readFee gives std::nullopt for "inf", which parses as a number but is not finite.
    EXPECT_EQ(EKycStepTwoNotifier::readFee("0.00"), 0.0);
    EXPECT_EQ(EKycStepTwoNotifier::readFee("inf"), std::nullopt);
}

TEST(StepTwoRules, TheFeeTableHasItsFourBands) {
    FeeDetailModalNotifier fees;
    // Calling init twice still yields four rows, so repeating the call does not append duplicates.
    fees.initLstFeeDetailModel();
    fees.initLstFeeDetailModel();
    QStringList rows;
    for (const auto& row : fees.lstFeeDetailModel())
        rows << QString::number(row.index) + "|" + row.packageNameDescription + "|" + row.fee + "|" +
                    QString(row.example).replace('\n', '/');
    EXPECT_EQ(rows, (QStringList{"1|7-9 ký tự|12-300 triệu|Miễn phí số ngày sinh/12121996/2828282/666555666",
                                 "2|10- 12 ký tự|0-180 triệu|Miễn phí số điện thoại/0909090909/28282828282/996666666688",
                                 "3|13-15 ký tự|0-120 triệu|3333888333888/66668888666888/999999123456789",
                                 "4|3- 6 ký tự|50-300 tr|668, 7779, 88688"}));
}
