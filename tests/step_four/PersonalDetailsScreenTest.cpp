// Screen 4.1 driven with mouse, keys and input-method commits against the local back end: the
// resume after the OTP, the lead's values, the rules on screen, the address choosers and their list
// pages, the submission, the back arrow, the return to the foreground and a failed load.
#include "StepFourFixture.h"
#include "WidgetTestUtil.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QListView>
#include <QScrollArea>

#include "app/StepRouter.h"
#include "components/EKycButtonAction.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycFonts.h"
#include "components/EKycTextInput.h"
#include "platform/LoadingOverlay.h"
#include "step_four/EKycStepFourPointOne.h"
#include "step_four/components/checked_buttons/EKycCheckedButton.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/components/choose_address/EKycChooseAddress.h"
#include "step_four/components/choose_address/EKycSearchableList.h"

using namespace ekyc;
using namespace ekyc::test;
using nlohmann::json;

namespace {

// Adds helpers that reach screen 4.1's widgets the way a customer does: each tap first scrolls its
// target into view, list pages are opened and searched through their own widgets, and text arrives
// as input-method commits rather than being set on the field.
class PersonalDetailsScreen : public StepFourFixture {
protected:
    // A signed-in lead's screen 4.1, loaded.
    EKycStepFourPointOne* open() {
        // Pushes a new screen 4.1 built by the router with no arguments, then waits in settle()
        // until it has loaded.
        navigator().push(createStepScreen(context(), {StepScreen::stepFourPointOne, {}}));
        return settle();
    }
    // Uses EXPECT rather than ASSERT so that a slow load is reported while the test goes on. The
    // returned pointer is null if screen 4.1 is not the top page.
    EKycStepFourPointOne* settle() {
        EXPECT_TRUE(waitForTop("EKycStepFourPointOne"));
        // Waits for the notifier's loading flag to drop. processEvents() then lets the widgets
        // take the loaded values before the pointer is read.
        EXPECT_TRUE(waitUntil([&] { return !four().isFourPointOneLoading(); }));
        QApplication::processEvents();
        return qobject_cast<EKycStepFourPointOne*>(top());
    }
    // This is the window's loading overlay, and the tests read it as the cover that hides the
    // screen while the lead loads.
    bool covered() { return app().window().loadingOverlay().isShowing(); }
    EKycStepFourPointOne* screen() { return qobject_cast<EKycStepFourPointOne*>(top()); }

    // ensureWidgetVisible uses a 60-pixel vertical margin, so the widget stands clear of the
    // scroll area's edges. If the screen has no scroll area, only pending events are run.
    void show(QWidget* widget) {
        if (auto* scroll = screen()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(widget, 0, 60);
        QApplication::processEvents();
    }
    // A click lands at the widget's on-screen position, so the widget must first be scrolled into
    // view.
    void tap(QWidget* widget) {
        show(widget);
        click(widget);
    }
    // A row with nothing chosen reads -1, as the empty-lead tests expect.
    int checkedOf(const QString& row) { return need<EKycCheckedButtons>(row)->selectedIndex(); }
    void choose(const QString& row, int index) { tap(need<EKycCheckedButtons>(row)->buttons().at(size_t(index))); }
    // Opens the list page of `box`, searches `query` and taps the entry called `name`.
    void pick(EKycAddressBox* box, const QString& query, const QString& name, const QString& shotName = {}) {
        // Tapping the box pushes the list page. The ASSERTs here end only this helper, so the
        // calling test goes on after a failure.
        tap(box);
        ASSERT_TRUE(waitForTop("EKycSearchableList"));
        auto* list = qobject_cast<EKycSearchableList*>(top());
        // An empty query skips the search, and the entry is then taken from the full list.
        if (!query.isEmpty()) {
            click(list->searchField());
            // The query reaches the search field as one committed string, the way a phone keyboard
            // delivers text with diacritics.
            QInputMethodEvent typed;
            typed.setCommitString(query);
            QApplication::sendEvent(list->searchField(), &typed);
        }
        QApplication::processEvents();
        // An optional screenshot captures the list page after it has been filtered and before
        // anything is picked.
        if (!shotName.isEmpty()) shot(shotName);
        // The loop keeps overwriting row, so if a name appears twice the later entry is the one
        // tapped. With no match, row stays -1 and the ASSERT below fails.
        const auto shown = list->filteredItems();
        int row = -1;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].name == name) row = int(i);
        ASSERT_GE(row, 0) << name.toStdString() << " not offered for " << query.toStdString();
        QListView* view = list->list();
        // The click goes to the centre of the row's rectangle in the viewport. This relies on the
        // view's row numbers matching the order of filteredItems().
        click(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
        // Picking an entry closes the list page, and screen 4.1 is on top again.
        ASSERT_TRUE(waitForTop("EKycStepFourPointOne"));
    }
    QStringList labels(EKycChooseAddress* chooser) {
        // The order is always province, district, ward, matching the chooser's three boxes.
        return {chooser->provinceBox()->label(), chooser->districtBox()->label(), chooser->wardBox()->label()};
    }
    void typeInDetail(EKycChooseAddress* chooser, const QString& text) {
        EKycTextInput* detail = chooser->detailField();
        // The field is emptied with select-all and Backspace, so the commit that follows replaces
        // the old text instead of adding to it.
        tap(detail);
        detail->selectAll();
        QTest::keyClick(detail, Qt::Key_Backspace);
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(detail, &typed);
    }
    void leaveField() {
        // Taking the focus away is what runs the field's leave-time check, which shows or hides
        // its error line.
        clearFocusIn(screen());
        QApplication::processEvents();
    }
    // Taps the "Tiếp tục" button, whose object name is "submit".
    void submit() { tap(need("submit")); }
};

// Goes through step one and its OTP for a lead the back end holds as stopped after the liveness
// check.
TEST_F(PersonalDetailsScreen, AResumedLeadLandsHereAfterTheOtpAndSeesItsValues) {
    // The back end's lead left after the liveness check (last step 3-3).
    submitStepOne("0912345678", "079090001234");
    confirmOtp(QString::fromLatin1(kTestOtp));
    ASSERT_TRUE(waitForTop("EKycStepFourPointOne"));
    // The route stack is step one under screen 4.1, so the resumed screen took the OTP screen's
    // place.
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepFourPointOne"}));
    // The load may already be over when this is checked, so either the cover is showing or the
    // lead is loaded.
    EXPECT_TRUE(covered() || four().isFourPointOneLoaded()) << "the cover shows while the lead loads";
    settle();
    EXPECT_FALSE(covered());

    // answerOf reads from the local back end what it answers on the lead path, and "data" holds
    // the lead's members.
    const json lead = answerOf(kLeadPath41)["data"];
    // For this lead, a gender of "0" is expected on the first button and any other value on the
    // second.
    EXPECT_EQ(checkedOf("gender"), lead["gender"] == "0" ? 0 : 1);
    EXPECT_EQ(checkedOf("usPerson"), 0) << "the US question starts at no";
    auto* permanent = screen()->permanentAddress();
    EXPECT_EQ(labels(permanent), (QStringList{QString::fromStdString(lead["residentialProvince"]),
                                              QString::fromStdString(lead["residentialDistrict"]),
                                              QString::fromStdString(lead["residentialWard"])}));
    EXPECT_EQ(permanent->detailField()->text().toStdString(), lead["residentialAddress"].get<std::string>());
    // No second chooser exists while the permanent address also serves as the current one.
    EXPECT_FALSE(find("currentAddress")) << "the permanent address is the current one";
    EXPECT_EQ(need<EKycDropDownButton>("purpose")->shownLabel(), "Các mục đích khác phục vụ đời sống");
    EXPECT_TRUE(need<EKycButtonAction>("submit")->isActionEnabled());
    EXPECT_FALSE(find("genderError"));
    EXPECT_FALSE(find("loadError"));
    shot("step_four_point_one_filled");
    // The second screenshot is taken after scrolling to the bottom, so together the two shots
    // cover the whole form.
    scrollToEnd();
    shot("step_four_point_one_filled_end");
}

TEST_F(PersonalDetailsScreen, ALeadWithoutGenderOrAddressShowsNothingChosenAndTheRulesOnScreen) {
    signIn();
    // Each listed member of the lead's answer is replaced with an empty string, so the lead has no
    // gender and no permanent address.
    scriptLead(kLeadPath41, {{"gender", ""},
                             {"residentialAddress", ""},
                             {"residentialProvince", ""},
                             {"residentialProvinceCode", ""},
                             {"residentialDistrict", ""},
                             {"residentialDistrictCode", ""},
                             {"residentialWard", ""},
                             {"residentialWardCode", ""}});
    open();
    // -1 means no gender button is checked.
    EXPECT_EQ(checkedOf("gender"), -1);
    // kUnchosen is the label a box shows when it holds no choice.
    const QString none = EKycChooseAddress::kUnchosen;
    EXPECT_EQ(labels(screen()->permanentAddress()), (QStringList{none, none, none}));
    shot("step_four_point_one_empty");

    // "Tiếp tục": the gender line and the toast; nothing is sent.
    submit();
    // need() fails the test when the widget is missing, and ASSERT stops it here, because the
    // checks below depend on the line.
    ASSERT_TRUE(need("genderError"));
    // The toast is recorded through the fixture's toasts list and may arrive after a later turn of
    // the event loop, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.front(), (Toast{"Vui lòng nhập đầy đủ thông tin", true}));
    // Because the gender is missing, no request reaches the submit path.
    EXPECT_TRUE(requestsTo(kSubmit41Path.toStdString()).empty());

    // Leaving the empty permanent detail line shows its line too, and its border turns red, with the
    // focus or without.
    EKycTextInput* detail = screen()->permanentAddress()->detailField();
    tap(detail);
    leaveField();
    // Index 3 is the detail line; indexes 0 to 2 are the province, district and ward boxes.
    EXPECT_TRUE(screen()->permanentAddress()->isErrorShown(3));
    EXPECT_TRUE(detail->hasErrorBorder());
    EXPECT_TRUE(showsRedBorder(detail)) << "left";
    shot("step_four_point_one_errors");
    // Going back into the field keeps the red border. The error does not clear until the field
    // holds text and is left again.
    tap(detail);
    ASSERT_TRUE(detail->hasFocus());
    EXPECT_TRUE(showsRedBorder(detail)) << "focused";
    shot("step_four_point_one_detail_error_focused");
    leaveField();

    // Choosing a gender removes its line at once; a typed line removes the other on leaving.
    choose("gender", 1);
    EXPECT_FALSE(find("genderError"));
    // Choosing the second button writes "1" into the 4.1 request model straight away, with no
    // submit needed.
    EXPECT_EQ(four().fourPointOneRequestModel().gender, "1");
    typeInDetail(screen()->permanentAddress(), "Số 3");
    leaveField();
    // After the field holds text and is left, the line and the red border go and the border shows
    // white again.
    EXPECT_FALSE(screen()->permanentAddress()->isErrorShown(3));
    EXPECT_FALSE(detail->hasErrorBorder());
    EXPECT_TRUE(showsWhiteBorder(detail));
}

// What the page shows decides: a gender that is neither choice counts as none.
TEST_F(PersonalDetailsScreen, AGenderOutsideTheTwoChoicesIsAskedFor) {
    signIn();
    passCapture();
    const struct {
        const char* gender;
        int shown;
        bool asked;
    } cases[] = {{"", -1, true}, {"M", -1, true}, {"1", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gender);
        four().forgetLead();  // each row as a lead of its own: the mark of the row before stays for its lead
        // Every row starts from a reset back end and a freshly scripted lead.
        backend().reset();
        scriptLead(kLeadPath41, {{"gender", c.gender}});
        open();
        EXPECT_EQ(checkedOf("gender"), c.shown);
        // No gender line shows until "Tiếp tục" is tapped, even when the gender is missing.
        EXPECT_FALSE(find("genderError"));
        submit();
        if (c.asked) {
            EXPECT_TRUE(need("genderError"));
            ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
            EXPECT_EQ(toasts.back(), (Toast{"Vui lòng nhập đầy đủ thông tin", true}));
            EXPECT_TRUE(bodiesSentTo(kSubmit41Path).empty());
            // Popping screen 4.1 lets the next row open a new one.
            navigator().pop();
        } else {
            // A valid gender is enough for this lead to reach screen 4.2. The single body sent
            // carries the gender code unchanged.
            ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
            const auto sent = bodiesSentTo(kSubmit41Path);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent.front()["gender"], "1");
        }
        // Emptying toasts makes toasts.back() in the next row refer to that row's own toast.
        toasts.clear();
    }
}

// Every purpose reads whole, in the list and once chosen; the domestic and the international ones
// differ on screen, and the request carries the chosen purpose's code.
TEST_F(PersonalDetailsScreen, EachPurposeShowsWholeAndGoesIntoTheRequestAsItsCode) {
    signIn();
    open();
    auto* purpose = need<EKycDropDownButton>("purpose");
    ASSERT_TRUE(purpose);
    // accountPurposes() is the notifier's fixed list of purposes, each with a label and a code.
    const auto& purposes = EKycStepFourNotifier::accountPurposes();
    // The loop walks from the last purpose to the first, so each pick differs from the one before
    // it.
    for (int i = int(purposes.size()) - 1; i >= 0; --i) {
        const QString label = QString::fromUtf8(purposes[size_t(i)].label);
        SCOPED_TRACE(label.toStdString());
        // Labels can contain a tab. Joining the shown lines with spaces must give the label with
        // its tab read as a space, so no words are lost.
        const QString readable = QString(label).replace('\t', ' ');
        show(purpose);
        click(purpose);
        ASSERT_TRUE(purpose->menu());
        QApplication::processEvents();
        // itemLines(i) gives the wrapped lines of entry i in the open menu.
        EXPECT_EQ(purpose->itemLines(i).join(' ').toStdString(), readable.toStdString()) << "whole in the list";
        if (i == 3) saveScreenshot(purpose->menu(), "step_four_point_one_purposes_open");
        // Clicking the centre of the entry's rectangle inside the menu chooses it and closes the
        // menu.
        QTest::mouseClick(purpose->menu(), Qt::LeftButton, {}, purpose->itemRect(i).center());
        EXPECT_FALSE(purpose->menu());
        QApplication::processEvents();
        EXPECT_EQ(four().selectedUsesIndex(), i);
        // The request model stores the purpose's code, not its label.
        EXPECT_EQ(four().fourPointOneRequestModel().uses, QString::fromLatin1(purposes[size_t(i)].code));
        EXPECT_EQ(purpose->shownLabel().toStdString(), label.toStdString()) << "the text itself stays";
        const QStringList lines = purpose->shownLines();
        EXPECT_EQ(lines.join(' ').toStdString(), readable.toStdString()) << "whole once chosen";
        // The button must be at least as tall as its lines times the line spacing of the medium
        // 14-point font, so no line is cut off.
        EXPECT_GE(purpose->height(), int(lines.size()) * QFontMetrics(EKycFonts::font(EKycFonts::kMedium, 14)).lineSpacing());
        if (i == 2 || i == 3) {
            if (i == 2) {
                // Only the third purpose is required to wrap onto two or more lines.
                EXPECT_GE(lines.size(), 2) << "wraps on a phone's width";
            }
            show(purpose);
            shot(i == 2 ? "step_four_point_one_purpose_domestic" : "step_four_point_one_purpose_international");
        }
    }
}

TEST_F(PersonalDetailsScreen, AnotherCurrentAddressIsChosenOnTheListPagesAndSent) {
    signIn();
    open();
    const json lead = answerOf(kLeadPath41)["data"];
    // The customer moves to another city than the document's.
    struct Place {
        const char *query, *province, *provinceCode, *districtQuery, *district, *districtCode, *wardQuery, *ward, *wardCode;
    };
    const Place daNang{"da nang", "Thành phố Đà Nẵng", "48", "hai chau", "Quận Hải Châu", "492", "Thạch", "Phường Thạch Thang", "20197"};
    const Place saiGon{"ho chi minh", "Thành phố Hồ Chí Minh", "79", "quận 1", "Quận 1", "760", "ben nghe", "Phường Bến Nghé", "26740"};
    // The destination always differs from the lead's own province: a lead in the province with
    // code "48" moves to the other place, and any other lead moves to code "48".
    const Place& to = lead["residentialProvinceCode"] == "48" ? saiGon : daNang;

    // Switching off the use of the permanent address brings up the current-address chooser, filled
    // from the lead's current members.
    tap(need("useResidential"));
    EKycChooseAddress* current = screen()->currentAddress();
    ASSERT_TRUE(need("currentAddress"));
    EXPECT_EQ(labels(current)[2].toStdString(), lead["currentWard"].get<std::string>()) << "filled from the lead";
    EXPECT_EQ(current->detailField()->text().toStdString(), lead["currentAddress"].get<std::string>());

    // A new province empties district and ward, on screen and in the request.
    pick(current->provinceBox(), to.query, to.province, "step_four_point_one_list_page");
    EXPECT_EQ(labels(current), (QStringList{to.province, EKycChooseAddress::kUnchosen, EKycChooseAddress::kUnchosen}));
    // Choosing a new province empties the current ward code in the request, as well as the labels
    // on screen.
    EXPECT_TRUE(four().fourPointOneRequestModel().currentWardCode.isEmpty());
    // Submitting with the district and ward still empty must bring up the incomplete-information
    // toast.
    submit();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.front().message, "Vui lòng nhập đầy đủ thông tin");

    pick(current->districtBox(), to.districtQuery, to.district);
    pick(current->wardBox(), to.wardQuery, to.ward);
    typeInDetail(current, "Số 12 Lê Duẩn");
    // The second button of the US question is yes, so isUSCitizen is sent as true.
    choose("usPerson", 1);
    auto* purpose = need<EKycDropDownButton>("purpose");
    show(purpose);
    click(purpose);
    ASSERT_TRUE(purpose->menu());
    // The menu entry at index 1 carries the code SALARY, which purposeIndexOf also maps to index
    // 1.
    QTest::mouseClick(purpose->menu(), Qt::LeftButton, {}, purpose->itemRect(1).center());  // the second purpose
    EXPECT_EQ(purpose->shownLabel(), "Nhận lương");
    shot("step_four_point_one_current_address");

    submit();
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    // The last request recorded on the submit path holds its body as a JSON string, which is
    // parsed here.
    const json sent = json::parse(requestsTo(kSubmit41Path.toStdString()).back()["body"].get<std::string>());
    const json expected = {{"isUSCitizen", true},
                           {"isUseCurAddress", false},
                           {"currentProvince", to.province},
                           {"currentDistrict", to.district},
                           {"currentWard", to.ward},
                           {"currentProvinceCode", to.provinceCode},
                           {"currentDistrictCode", to.districtCode},
                           {"currentWardCode", to.wardCode},
                           {"currentAddress", "Số 12 Lê Duẩn"},
                           {"uses", "SALARY"},
                           {"residentialProvinceCode", lead["residentialProvinceCode"]},
                           {"residentialAddress", lead["residentialAddress"]}};
    // Only the listed members are compared; any other member of the body is left unchecked.
    for (const auto& [member, value] : expected.items()) EXPECT_EQ(sent[member], value) << member;
    // Once screen 4.2 is on top, the submission has finished and the notifier is no longer busy.
    EXPECT_FALSE(four().isLoading());
}

TEST_F(PersonalDetailsScreen, TheBackArrowPutsTheLivenessScreenInItsPlace) {
    signIn();
    open();
    // The back arrow replaces screen 4.1 with the liveness screen rather than pushing that screen
    // on top.
    click(need("back"));
    ASSERT_TRUE(waitForTop("EKycStepThreeLiveness"));
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepThreeLiveness"}));
    ASSERT_FALSE(events.empty());
    // Going back records the event REGISTER_eKYC_INFORMATION_BACK last.
    EXPECT_EQ(events.back().name, "REGISTER_eKYC_INFORMATION_BACK");
}

TEST_F(PersonalDetailsScreen, BackInTheForegroundItReloadsOnlyAsTheTopPage) {
    signIn();
    open();
    const QString leadLine = screen()->permanentAddress()->detailField()->text();
    // This edit is never sent, so the reload must overwrite it.
    typeInDetail(screen()->permanentAddress(), "Số 99 Hàng Bạc");
    leaveField();
    // The baseline count lets the check below count only the reads that follow.
    const size_t loads = requestCount(kLeadPath41);

    // Going inactive and then active again is how a return to the foreground reaches the screen.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // Scripts one lead answer held for 300 ms, so the cover is still up when it is checked just
    // after the return.
    script("GET", kLeadPath41, answerOf(kLeadPath41), 200, 1, 300);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(covered());
    settle();
    EXPECT_FALSE(covered());
    // answerOf above asked the back end once, and the reload asked once more, which makes two
    // requests.
    EXPECT_EQ(requestCount(kLeadPath41), loads + 2);  // the test's own read and the reload
    EXPECT_EQ(screen()->permanentAddress()->detailField()->text(), leadLine) << "unsent edits give way to the lead";

    // Covered by the next page, it keeps what it has.
    submit();
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    // Screen 4.2 runs its own load, and the test waits for it so that only reads of 4.1's lead are
    // counted afterwards.
    ASSERT_TRUE(waitUntil([&] { return !four().isFourPointTwoLoading(); }));  // the services page's own load
    const size_t before = requestCount(kLeadPath41);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // With screen 4.1 no longer on top, the return to the foreground must neither reload it nor
    // show the cover.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QApplication::processEvents();
    EXPECT_FALSE(four().isFourPointOneLoading());
    EXPECT_EQ(requestCount(kLeadPath41), before);
    EXPECT_FALSE(covered());
}

TEST_F(PersonalDetailsScreen, AFailedLoadUncoversTheScreenSaysSoAndLetsTheCustomerGoBack) {
    signIn();
    // The lead path answers status 500 with an empty body.
    scriptText("GET", kLeadPath41, "", 500);
    open();
    EXPECT_FALSE(covered());
    EXPECT_TRUE(need("loadError"));
    // Without a lead no form is built, so neither the submit button nor the address's loading
    // marker exists.
    EXPECT_FALSE(find("submit")) << "no form without the lead";
    EXPECT_FALSE(find("permanentAddressLoading"));
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    // The failure toast carries the fixture's generic message.
    EXPECT_EQ(toasts.front(), (Toast{kGenericMessage, false}));
    shot("step_four_point_one_load_failed");
    // Escape is sent only after the toast has gone.
    ASSERT_TRUE(waitUntil([] { return !ToastHelper::isShowing(); }));
    // Escape leaves screen 4.1 and returns to step one.
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_TRUE(waitForTop("EKycStepOne"));
}

TEST_F(PersonalDetailsScreen, AnAnswerArrivingAfterTheScreenIsGoneChangesNothing) {
    signIn();
    open();
    // The successful submit answer is held for 1500 ms, which leaves time to leave the screen
    // before it arrives.
    script("POST", kSubmit41Path, {{"status", "SUCCESS"}, {"code", "00"}, {"message", ""}, {"data", json::object()}}, 200,
           1, 1500);
    submit();
    ASSERT_TRUE(waitUntil([&] { return four().isLoading(); }));
    // Emptying both lists means anything recorded from here on came after the screen was left.
    events.clear();
    toasts.clear();
    QTest::keyClick(window(), Qt::Key_Escape);
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    // The 10-second limit is well over the 1500 ms hold, so the late answer has surely come by
    // then.
    ASSERT_TRUE(waitUntil([&] { return !four().isLoading(); }, std::chrono::seconds(10))) << "the busy state ends";
    QApplication::processEvents();
    // Once the screen is gone, the late answer opens no page, shows no toast and records no event.
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(events.empty());
}

}  // namespace
