// Two leads in one run, registered on step one's page: what the customer of the second sees of step
// four while its lead is being read, after the read fails and after it succeeds holds nothing that
// the first lead entered or was told, and no page of the second is busy with a call of the first. The
// same lead coming back finds what it left.
#include <QAbstractButton>
#include <QApplication>

#include "StepFourFixture.h"
#include "apis/ApiHelper.h"
#include "components/EKycButtonAction.h"
#include "components/EKycEditText.h"
#include "components/EKycFieldError.h"
#include "components/EKycTextInput.h"
#include "step_four/EKycStepFourPointOne.h"
#include "step_four/EKycStepFourPointTwo.h"
#include "step_four/components/checked_buttons/EKycCheckedButton.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/components/choose_branch/EKycChooseBranch.h"
#include "step_three/EKycStepThreeNotifier.h"
#include "step_two/account_list/EKycAccountList.h"

using namespace ekyc;
using namespace ekyc::test;
using nlohmann::json;

namespace {

const QString kReferrerName = QStringLiteral("Phạm Quốc Bảo");  // the local back end's referrer 2045

// What the services page shows of a lead's entries and of what it was told.
struct ServicesShown {
    QString referrer, referrerName;
    int cardAnswer = -1, virtualCardAnswer = -1;
    bool deliveryShown = false;
    QString securityAnswer;
    QStringList errors;

    bool operator==(const ServicesShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ServicesShown& s) {
    return out << "referrer '" << s.referrer.toStdString() << "' named '" << s.referrerName.toStdString()
               << "', card " << s.cardAnswer << ", virtual card " << s.virtualCardAnswer << ", delivery "
               << (s.deliveryShown ? "shown" : "hidden") << ", answer '" << s.securityAnswer.toStdString()
               << "', errors [" << s.errors.join(" | ").toStdString() << "]";
}

// What the personal-details page shows of a lead's choices and of what it was told.
struct DetailsShown {
    int gender = -1;
    bool currentAddressShown = false;  // the box "the permanent address is the current one" unticked
    bool genderError = false;

    bool operator==(const DetailsShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DetailsShown& d) {
    return out << "gender " << d.gender << ", current address " << (d.currentAddressShown ? "shown" : "hidden")
               << ", gender error " << (d.genderError ? "shown" : "hidden");
}

const QString kEmailMissing = QStringLiteral("Vui lòng nhập địa chỉ email");
const QString kUnknownReferrer = QStringLiteral("Mã DAO Không chính xác");
const QString kCardUnanswered = QStringLiteral("Quý khách vui lòng lựa chọn mở thẻ hoặc không");
const QString kVirtualCardUnanswered = QStringLiteral("Quý khách vui lòng lựa chọn mở thẻ phi vật lý (Thẻ ảo) hoặc không");

class AnotherLead : public StepFourFixture {
protected:
    void registerLead(const QString& phone, const QString& pid) {
        ASSERT_NO_FATAL_FAILURE(enterLead(phone, pid));
        backend().reset();
    }
    void choose(const QString& row, int index) { tap(need<EKycCheckedButtons>(row)->buttons().at(size_t(index))); }
    int selected(const QString& row) {
        auto* buttons = find<EKycCheckedButtons>(row);
        return buttons ? buttons->selectedIndex() : -1;
    }
    QString shownText(const QString& name) {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    QString fieldText(const QString& name) {
        auto* field = find<EKycEditText>(name);
        return field ? field->text() : QString();
    }

    ServicesShown servicesShown() {
        QApplication::processEvents();
        auto* page = qobject_cast<EKycStepFourPointTwo*>(top());
        EXPECT_TRUE(page);
        ServicesShown s;
        if (!page) return s;
        s.referrer = fieldText("referrer");
        s.referrerName = shownText("referrerName");
        s.cardAnswer = selected("cardQuestion");
        s.virtualCardAnswer = selected("virtualCardChoice");
        s.deliveryShown = find("delivery") != nullptr;
        s.securityAnswer = fieldText("securityAnswer");
        for (const char* name : {"cardError", "virtualCardError", "answerError"})
            if (!shownText(name).isEmpty()) s.errors << shownText(name);
        for (const char* name : {"userName", "email", "referrer"})
            if (auto* field = find<EKycEditText>(name); field && field->shownError().value_or("") != "")
                s.errors << QString::fromLatin1(name) + ": " + *field->shownError();
        if (auto* error = find<EKycFieldError>("referrerError"); error && error->showsError())
            s.errors << "referrer: " + error->text();
        if (page->branchChooser()->isVisible() && page->branchChooser()->isErrorShown()) s.errors << "branch";
        return s;
    }
    DetailsShown detailsShown() {
        QApplication::processEvents();
        EXPECT_TRUE(qobject_cast<EKycStepFourPointOne*>(top()));
        // While the lead is read the current address shows as its placeholder.
        return {selected("gender"), find("currentAddress") || find("currentAddressLoading"),
                find("genderError") != nullptr};
    }
    bool shows(const QString& name) { return find(name) != nullptr; }

    // Lead A on both pages, told of what it left unanswered: every mark the pages can raise for a lead
    // is up when it leaves. (A card question answered once stays answered on the page; a second visit,
    // which reads the lead again, asks it anew.)
    void leaveEveryMarkRaised() {
        scriptLead(kLeadPath41, {{"gender", ""}, {"isUseCurAddress", true}});
        openPage(StepScreen::stepFourPointOne);
        ASSERT_TRUE(waitUntil([&] { return four().isFourPointOneLoaded() && !four().isFourPointOneLoading(); }));
        tap(need("useResidential"));
        tap(need("submit"));
        ASSERT_EQ(detailsShown(), (DetailsShown{-1, true, true}));
        navigator().pop();

        for (const bool cardAnswered : {true, false}) {
            openPage(StepScreen::stepFourPointTwo);
            ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isListCardsLoading(); }));
            if (cardAnswered) choose("cardQuestion", 0);
            enter(need<EKycEditText>("referrer")->input(), "9999");
            clearFocusIn(top());
            ASSERT_TRUE(waitUntil([&] { return servicesShown().errors.contains("referrer: " + kUnknownReferrer); }));
            tap(need("submit"));
            if (!cardAnswered) break;
            navigator().pop();
        }
        const QStringList errors = servicesShown().errors;
        for (const QString& mark : {kCardUnanswered, QString("referrer: " + kUnknownReferrer), QString("branch")})
            EXPECT_TRUE(errors.contains(mark)) << mark.toStdString() << " in " << errors.join(" | ").toStdString();
        EXPECT_EQ(four().errorVirtualCard(), kVirtualCardUnanswered) << "kept for when the card is answered";
        shot("step_four_services_every_mark");
    }

    // Lead A answers the questions, asks for its referrer and is told what is missing.
    void answerAndAskForTheReferrer() {
        openPage(StepScreen::stepFourPointTwo);
        ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isListCardsLoading(); }));
        choose("cardQuestion", 0);
        choose("virtualCardChoice", 0);
        choose("deliveryChoice", 1);
        enter(need<EKycEditText>("referrer")->input(), "2045");
        clearFocusIn(top());
        ASSERT_TRUE(waitUntil([&] { return shownText("referrerName") == kReferrerName; }));
        tap(need("submit"));
        const ServicesShown leadA = servicesShown();
        ASSERT_EQ(leadA.referrer, "2045");
        ASSERT_EQ(leadA.cardAnswer, 0);
        ASSERT_TRUE(leadA.deliveryShown);
        ASSERT_GE(leadA.errors.size(), 3) << leadA;
        shot("step_four_services_first_lead");
    }
};

// Lead B's pages are compared mark by mark with what its own lead gives, whatever lead A left: while
// B's lead is read, once the read failed and once it came.
TEST_F(AnotherLead, SeesNothingOfTheLastLeadsServicesWhileItsOwnLoadRunsAfterItFailsOrOnceItCame) {
    const struct {
        const char* what;
        std::function<void()> visit;
    } leadsA[] = {
        {"lead A answered the questions", [this] { answerAndAskForTheReferrer(); }},
        {"lead A left every mark raised", [this] { leaveEveryMarkRaised(); }},
    };
    QString phoneB, pidB;
    json leadB;
    for (const auto& a : leadsA) {
        SCOPED_TRACE(a.what);
        registerLead(uniquePhone(), uniquePid());
        ASSERT_NO_FATAL_FAILURE(a.visit());

        phoneB = uniquePhone();
        pidB = uniquePid();
        registerLead(phoneB, pidB);
        const json leadB41 = answerOf(kLeadPath41);
        leadB = answerOf(kLeadPath42);
        const DetailsShown detailsWhileRead;
        const DetailsShown detailsOfB{EKycStepFourNotifier::genderIndexOf(
                                          QString::fromStdString(leadB41["data"]["gender"].get<std::string>())),
                                      !leadB41["data"]["isUseCurAddress"].get<bool>(), false};
        const ServicesShown blank;
        ServicesShown servicesOfB;  // the rule of its own lead: it has no e-mail yet
        servicesOfB.errors = QStringList{"email: " + kEmailMissing};
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(fails ? "the read fails" : "the read succeeds");
            if (fails) hold("GET", kLeadPath41, json(""), 503);
            else hold("GET", kLeadPath41, leadB41);
            openPage(StepScreen::stepFourPointOne);
            ASSERT_TRUE(four().isFourPointOneLoading());
            EXPECT_EQ(detailsShown(), detailsWhileRead) << "while the lead is read";
            release(kLeadPath41);
            ASSERT_TRUE(waitUntil([&] { return !four().isFourPointOneLoading(); }));
            EXPECT_EQ(detailsShown(), fails ? detailsWhileRead : detailsOfB);
            navigator().pop();

            if (fails) hold("GET", kLeadPath42, json(""), 503);
            else hold("GET", kLeadPath42, leadB);
            openPage(StepScreen::stepFourPointTwo);
            ASSERT_TRUE(four().isFourPointTwoLoading());
            EXPECT_EQ(servicesShown(), blank) << "while the lead is read";
            if (fails) shot("step_four_services_another_lead_loading");
            release(kLeadPath42);
            ASSERT_TRUE(waitUntil([&] { return !four().isFourPointTwoLoading() && !four().isListCardsLoading(); }));
            EXPECT_EQ(four().fourPointTwoLoadFailed(), fails);
            EXPECT_EQ(servicesShown(), fails ? blank : servicesOfB);
            if (fails) shot("step_four_services_another_lead_failed");
            if (!fails) {
                // The card wanted: its panel and the virtual card's question, unanswered and not yet told so.
                choose("cardQuestion", 0);
                ServicesShown wanted = servicesOfB;
                wanted.cardAnswer = 0;
                wanted.deliveryShown = true;
                EXPECT_EQ(servicesShown(), wanted) << "once the card is answered";
            }
            navigator().pop();
        }
    }

    // Lead B back on step one, as itself: what it entered is still there while its lead is read.
    openPage(StepScreen::stepFourPointTwo);
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading(); }));
    enter(need<EKycEditText>("referrer")->input(), "2045");
    clearFocusIn(top());
    ASSERT_TRUE(waitUntil([&] { return shownText("referrerName") == kReferrerName; }));
    registerLead(phoneB, pidB);
    hold("GET", kLeadPath42, leadB);
    openPage(StepScreen::stepFourPointTwo);
    ASSERT_TRUE(four().isFourPointTwoLoading());
    const ServicesShown back = servicesShown();
    EXPECT_EQ(back.referrer, "2045");
    EXPECT_EQ(back.referrerName, kReferrerName);
    release(kLeadPath42);
    ASSERT_TRUE(waitUntil([&] { return !four().isFourPointTwoLoading(); }));
}

TEST_F(AnotherLead, SeesNoMarkOfTheLastLeadsPersonalDetails) {
    // Lead A, without a gender, is told to give one and says its current address is another one.
    registerLead(uniquePhone(), uniquePid());
    scriptLead(kLeadPath41, {{"gender", ""}});
    openPage(StepScreen::stepFourPointOne);
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointOneLoaded(); }));
    tap(need("useResidential"));
    tap(need("submit"));
    ASSERT_TRUE(need("genderError"));
    ASSERT_TRUE(need("currentAddress"));

    // Lead B has a gender and lives at its permanent address.
    registerLead(uniquePhone(), uniquePid());
    json leadB = answerOf(kLeadPath41);
    leadB["data"]["gender"] = "0";
    leadB["data"]["isUseCurAddress"] = true;
    script("GET", kLeadPath41, leadB, 200, 1, 1500);
    openPage(StepScreen::stepFourPointOne);
    ASSERT_TRUE(four().isFourPointOneLoading());
    QApplication::processEvents();
    EXPECT_FALSE(find("genderError")) << "while the lead is read";
    EXPECT_EQ(selected("gender"), -1);
    EXPECT_FALSE(find("currentAddress"));
    shot("step_four_personal_details_another_lead_loading");
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointOneLoaded(); }, std::chrono::seconds(10)));
    QApplication::processEvents();
    EXPECT_FALSE(find("genderError"));
    EXPECT_EQ(selected("gender"), 0);
    EXPECT_FALSE(find("currentAddress"));
}

// A call of lead P that the back end holds while lead Q comes in: Q's page starts free; Q's own call
// raises the mark, and P's call ending changes nothing on Q's page, its mark included.
TEST_F(AnotherLead, StartsWithEveryPageFreeWhileTheLastLeadsCallIsHeld) {
    using Page = std::function<void()>;
    using Busy = std::function<bool()>;
    const auto button = [this](const char* name) -> Busy {
        return [this, name] {
            auto* action = find<EKycButtonAction>(name);
            return action && action->loading();
        };
    };
    const Page onArrival = [] {};
    const Page withOffers = [this] {
        typeInto(need("tailField"), "6868");
        click(need("search"));
        ASSERT_TRUE(waitUntil([&] { return find("offer:6868") != nullptr; }));
    };
    const Page withCode = [this] {
        click(need<QLineEdit>("otpBox1"));
        typeKeys(QString::fromLatin1(kTestOtp));
    };
    const Page personalDetails = [this] {
        openPage(StepScreen::stepFourPointOne);
        ASSERT_TRUE(waitUntil([&] { return four().isFourPointOneLoaded() && !four().isFourPointOneLoading(); }));
    };
    const Page servicesAnswered = [this] {
        // The lead's own answers pass the rules.
        scriptLead(kLeadPath42, {{"email", "an.nguyen@korvel.vn"},
                                 {"isRegisterCard", false},
                                 {"receiveCardBranchCode", "KV0101"},
                                 {"receiveCardBranchName", "Korvel Bank - Chi nhánh Ba Đình"}});
        openPage(StepScreen::stepFourPointTwo);
        ASSERT_TRUE(waitUntil([&] {
            return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading() && !four().isListCardsLoading();
        }));
    };
    const Page confirmation = [this] { openPage(StepScreen::stepFourConfirm); };
    const struct {
        const char* what;
        const char* path;  // the call held
        bool beforeTheCode;  // the page is the OTP's, before the lead's code is confirmed
        Page reach;
        const char* start;
        Busy busy;
    } pages[] = {
        {"step two's decline", "user-api/lead-auth/private/api/un-selected/special-account", false, onArrival,
         "decline", [this] { return shows("declineSpinner"); }},
        {"an offer's choice on step two", "user-api/lead-auth/private/api/select/special-account", false, withOffers,
         "offer:6868",
         [this] {
             auto* choice = find<EKycAccountListButton>("select", find("offer:6868"));
             return choice && choice->loading();
         }},
        {"the OTP confirmation", "user-api/lead-auth/public/api/confirmOTP", true, withCode, "confirm", button("confirm")},
        {"the personal details sent", "user-api/lead-auth/private/api/additional/information", false, personalDetails,
         "submit", button("submit")},
        {"the services sent", "user-api/lead-auth/private/api/stepFourSubmit", false, servicesAnswered, "submit",
         button("submit")},
        {"the final code asked for", "user-api/lead-auth/private/api/registerOTP", false, confirmation, "confirm",
         button("confirm")},
    };
    const json refused = {{"status", "FAIL"}, {"code", "X"}, {"message", "Không thể thực hiện"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.what);
        const QString path = QString::fromLatin1(p.path);
        const auto startCall = [&] {
            QWidget* control = need(p.start);
            ASSERT_TRUE(control);
            // An offer's row holds its choice button.
            if (auto* choice = find<EKycAccountListButton>("select", control)) control = choice;
            hold("POST", path, refused);
            tap(control);
            ASSERT_TRUE(waitUntil([&] { return p.busy(); })) << "the call's mark";
        };
        backend().reset();
        for (const char* lead : {"P", "Q"}) {
            SCOPED_TRACE(lead);
            if (p.beforeTheCode) ASSERT_NO_FATAL_FAILURE(startLead(uniquePhone(), uniquePid()));
            else ASSERT_NO_FATAL_FAILURE(enterLead(uniquePhone(), uniquePid()));
            ASSERT_NO_FATAL_FAILURE(p.reach());
            EXPECT_FALSE(p.busy()) << "the page starts free";
            ASSERT_NO_FATAL_FAILURE(startCall());
        }
        ASSERT_TRUE(waitUntil([&] { return requestCount(path) == 2; }));
        const QStringList pagesOfQ = routeNames();
        toasts.clear();

        release(path);  // lead P's
        ASSERT_TRUE(waitUntil([] { return ApiHelper::requestsInFlight() == 1; })) << "P's answer is taken in";
        QApplication::processEvents();
        EXPECT_TRUE(p.busy()) << "Q's own call still runs";
        EXPECT_EQ(routeNames(), pagesOfQ);
        EXPECT_TRUE(toasts.empty()) << toasts.front();

        release(path);  // lead Q's
        EXPECT_TRUE(waitUntil([&] { return !p.busy(); })) << "Q's call ends its own mark";
        ASSERT_TRUE(waitUntil([] { return ApiHelper::requestsInFlight() == 0 && !ToastHelper::isShowing(); }));
    }
}

// The identity document's pictures, refusals and answer are the lead's: another lead starts without
// them, the same lead back keeps them.
TEST_F(AnotherLead, StartsWithoutTheLastLeadsDocumentPictures) {
    const QString phone = uniquePhone(), pid = uniquePid();
    registerLead(phone, pid);
    auto& capture = holder<EKycStepThreeNotifier>();
    QImage crop(QSize(40, 30), QImage::Format_RGBA8888);
    crop.fill(Qt::gray);
    auto leaveCaptures = [&] {
        capture.setCapturedFrontImage(crop);
        capture.setIsCaptureBackCameraError(true);
        capture.setCaptureBackCameraErrorMessage(QStringLiteral("Ảnh bị lóa sáng"));
    };
    leaveCaptures();
    registerLead(phone, pid);
    EXPECT_TRUE(capture.isCapturedFrontImage()) << "the same lead";
    EXPECT_TRUE(capture.isCaptureBackCameraError());

    registerLead(uniquePhone(), pid);
    EXPECT_FALSE(capture.isCapturedFrontImage()) << "another phone number";
    EXPECT_TRUE(capture.capturedFrontImage().isNull());
    EXPECT_FALSE(capture.isCaptureBackCameraError());
    EXPECT_EQ(capture.captureBackCameraErrorMessage(), "");
    EXPECT_FALSE(capture.captureFrontResponseModel().has_value());
}

}  // namespace
