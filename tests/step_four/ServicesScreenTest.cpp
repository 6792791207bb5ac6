// Screen 4.2 against the local back end over real sockets, driven with mouse and key events: what
// each choice shows and writes into the request, the choosers, the referrer lookup, the errors and
// the submission with its exact body.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "StepFourFixture.h"
#include "WidgetTestUtil.h"
#include "apis/ApiHelper.h"
#include "app/StepRouter.h"
#include "components/EKycButtonAction.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycEditText.h"
#include "components/EKycSpinner.h"
#include "components/EKycTextInput.h"
#include "platform/CallOwner.h"
#include "platform/LoadingOverlay.h"
#include "platform/NetworkImage.h"
#include "step_four/EKycStepFourPointTwo.h"
#include "step_four/components/EKycStepFourTitleContentWithDot.h"
#include "step_four/components/checked_buttons/EKycCheckedButton.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/components/choose_address/EKycChooseAddress.h"
#include "step_four/components/choose_address/EKycSearchableList.h"
#include "step_four/components/choose_branch/EKycChooseBranch.h"
#include "step_four/components/multiple_cards/EKycMultipleCards.h"
#include "step_four/components/open_virtual_card/EKycOpenVirtualCard.h"
#include "support/SearchableListProbe.h"

using namespace ekyc;
using namespace ekyc::test;
using nlohmann::json;

namespace {

// Card pictures are fetched from this path with the file name as a query.
const QString kImagePath = QStringLiteral("user-api/lead-auth/public/api/card/images");

// feeText shows an empty or "0" fee as free, and a whole or decimal amount rounded with its
// thousands grouped by spaces plus the currency (2500000.6 becomes "2 500 001 VND"). Any other
// text, even comma-grouped or "inf", is shown as sent.
TEST(ServicesFee, IsFreeAGroupedAmountWithItsCurrencyOrAsSent) {
    const struct {
        const char* fee;
        const char* shown;
    } cases[] = {
        {"", "Miễn phí"},
        {"0", "Miễn phí"},
        {"500000", "500 000 VND"},
        {"1200000", "1 200 000 VND"},
        {"999", "999 VND"},
        {"2500000.6", "2 500 001 VND"},
        {"không rõ", "không rõ"},
        {"1,200,000", "1,200,000"},
        {"inf", "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(EKycStepFourPointTwo::feeText(c.fee, "VND"), c.shown) << c.fee;
}

class ServicesScreenTest : public StepFourFixture {
protected:
    // Every test here starts signed in.
    void SetUp() override {
        StepFourFixture::SetUp();
        signIn();
    }

    // Opens screen 4.2 and waits for its lead and offers.
    EKycStepFourPointTwo* open() {
        // The page pointer is kept in the fixture for the helpers and the tests to use.
        navigator().push(createStepScreen(context(), {StepScreen::stepFourPointTwo, {}}));
        page = qobject_cast<EKycStepFourPointTwo*>(top());
        EXPECT_TRUE(page);
        // Loaded means the lead is in, at least one offer has arrived, and nothing is still
        // loading.
        EXPECT_TRUE(waitUntil([&] {
            return four().isFourPointTwoLoaded() && !four().listCards().empty() && !four().isFourPointTwoLoading();
        }));
        QApplication::processEvents();
        return page;
    }
    // A reference to the notifier's live 4.2 request model, so tests read exactly what each choice
    // wrote into it.
    FourPointTwoRequestModel& request() { return four().fourPointTwoRequestModel(); }

    // Scrolls the page until `widget` is in view.
    void reveal(QWidget* widget) {
        if (auto* scroll = top()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(widget, 0, 80);
        QApplication::processEvents();
    }
    // Taps a widget of the page where the customer sees it.
    void tap(QWidget* widget, QPoint at = {}) {
        // A null widget fails here and ends only this helper.
        ASSERT_TRUE(widget);
        reveal(widget);
        click(widget, at);
    }
    void choose(const QString& row, int index) {
        auto* buttons = need<EKycCheckedButtons>(row);
        ASSERT_TRUE(buttons);
        // The index is not range-checked here.
        tap(buttons->buttons()[size_t(index)]);
    }
    int selected(const QString& row) { return need<EKycCheckedButtons>(row)->selectedIndex(); }
    // Opens the list page behind `box` and picks the entry called `name`.
    void pickFrom(QWidget* box, const QString& name) {
        // Tapping the box pushes its list page. The entry is tapped without a search, and the
        // helper then waits for this page to be on top again.
        tap(box);
        auto* list = qobject_cast<EKycSearchableList*>(top());
        ASSERT_TRUE(list);
        ASSERT_NO_FATAL_FAILURE(tapEntry(list, name));
        ASSERT_TRUE(waitUntil([&] { return top() == page; }));
    }
    // Types into a field the way a phone keyboard commits text.
    void enter(const QString& field, const QString& text) {
        auto* edit = need<EKycEditText>(field);
        ASSERT_TRUE(edit);
        tap(edit->input());
        // Selecting everything first makes the commit replace the field's text instead of adding
        // to it.
        edit->input()->selectAll();
        commit(edit->input(), text);
        QApplication::processEvents();
    }
    void leaveField() {
        // Clearing the focus of whichever widget holds it runs that field's leave-time check.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        QApplication::processEvents();
    }
    bool shows(const QString& name) { return find(name) != nullptr; }
    // Every shown text of the page gets the height its wrapping asks for.
    void expectNothingSqueezed() {
        QApplication::processEvents();
        for (QLabel* label : top()->findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->wordWrap()) continue;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    // The texts of the labels shown on the top page.
    QStringList shownTexts() {
        QStringList texts;
        for (QLabel* label : top()->findChildren<QLabel*>())
            if (label->isVisible()) texts << label->text();
        return texts;
    }
    QString textOf(const QString& name) {
        auto* label = find<QLabel>(name);
        // Returns "<hidden>" when no such label is found, so a missing label never reads as an
        // empty text.
        return label ? label->text() : QStringLiteral("<hidden>");
    }
    QString lineOf(const QString& name) {
        auto* line = find<EKycStepFourTitleContentWithDot>(name);
        return line ? line->plainText() : QStringLiteral("<hidden>");
    }
    // Screenshots of the whole page, one screen at a time from the top: name_1, name_2, ...
    void shotPage(const QString& name) {
        auto* scroll = top()->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        QApplication::processEvents();
        int part = 1;
        for (int at = 0;; at += scroll->viewport()->height() - 60) {
            bar->setValue(at);
            shot(name + "_" + QString::number(part++));
            if (at >= bar->maximum()) break;
        }
        // The page is scrolled back to the top for the steps that follow.
        bar->setValue(0);
    }
    void submit() {
        tap(need("submit"));
    }

    EKycStepFourPointTwo* page = nullptr;
};

TEST_F(ServicesScreenTest, OpensAfterThePersonalDetailsAndForALeadResumedThere) {
    passCapture();
    load41();
    // The 4.1 submission is driven through the notifier directly rather than through its button.
    await(four().submitFourPointOne(context()));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    EXPECT_TRUE(qobject_cast<EKycStepFourPointTwo*>(top()));

    // The lead now resumes at the services after the step-one OTP, in place of the OTP screen.
    while (navigator().routes().size() > 1) navigator().pop();
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    submitStepOne(phone, pid);
    confirmOtp(QString::fromLatin1(kTestOtp));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    // The route stack shows that 4.2 took the OTP screen's place.
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepFourPointTwo"}));
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded(); }));
}

TEST_F(ServicesScreenTest, TheBackArrowReturnsToThePersonalDetailsBelowWithoutPilingThemUp) {
    passCapture();
    navigator().push(createStepScreen(context(), {StepScreen::stepFourPointOne, {}}));
    ASSERT_TRUE(waitForTop("EKycStepFourPointOne"));
    QWidget* details = top();
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointOneLoaded() && !four().isFourPointOneLoading(); }));
    // Three rounds show that going forth and back never piles up copies of either page.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        tap(need("submit"));
        ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
        ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading(); }));
        events.clear();
        tap(need("back"));
        ASSERT_TRUE(waitForTop("EKycStepFourPointOne"));
        EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepFourPointOne"}));
        // The pointer comparison checks that the same widget, kept from before, is on top again.
        EXPECT_EQ(top(), details) << "the page the customer came from, not a copy";
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
        // Going back from 4.2 records the event REGISTER_eKYC_VAS_BACK.
        EXPECT_EQ(events.front().name, "REGISTER_eKYC_VAS_BACK");
    }
}

TEST_F(ServicesScreenTest, CoversItselfWhileLoadingThenShowsTheAccountFeeAndPackage) {
    json lead = answerOf(kLeadPath42);
    lead["data"]["type"] = "SPECIAL";
    lead["data"]["accountNumber"] = "1900686868";
    lead["data"]["onlineFeeAmount"] = "1200000";
    // The lead is held for 600 ms so the page can be checked while it is still loading.
    script("GET", kLeadPath42, lead, 200, 1, 600);
    navigator().push(createStepScreen(context(), {StepScreen::stepFourPointTwo, {}}));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    EXPECT_TRUE(context().loadingOverlay().isShowing());
    EXPECT_FALSE(need<EKycButtonAction>("submit")->isActionEnabled());
    // Until the lead arrives, the account line has nothing after its colon and the fee line does
    // not exist.
    EXPECT_EQ(lineOf("accountNumber"), "Số tài khoản: ");
    EXPECT_FALSE(shows("fee"));
    // The virtual card asks its question, but its answer waits for the lead.
    EXPECT_TRUE(shows("virtualCardChoice"));
    EXPECT_TRUE(shows("securityQuestion"));
    EXPECT_FALSE(shows("securityAnswer"));
    shot("step_four_services_loading");

    ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded(); }));
    QApplication::processEvents();
    EXPECT_FALSE(context().loadingOverlay().isShowing());
    EXPECT_TRUE(need<EKycButtonAction>("submit")->isActionEnabled());
    // Only after the lead arrives do the overlay go and the button work. The SPECIAL type shows
    // the account number and the fee grouped as 1 200 000.
    EXPECT_EQ(lineOf("accountNumber"), "Số tài khoản: 1900686868");
    EXPECT_EQ(lineOf("fee"), "Phí mở tài khoản số đẹp:\n(đã bao gồm VAT) 1 200 000 VND");
    // A new lead is offered its phone number as user name, and is not asked to change it.
    EXPECT_EQ(need<EKycEditText>("userName")->text(), phone);
    EXPECT_FALSE(need<EKycEditText>("userName")->input()->isEnabled());
    // The email error shows as soon as the page loads, before any submit.
    EXPECT_EQ(need<EKycEditText>("email")->shownError(), "Vui lòng nhập địa chỉ email");
    ASSERT_TRUE(waitUntil([&] { return !four().listCards().empty(); }));
    shotPage("step_four_services_filled");

    // The package panel folds out and back.
    EXPECT_FALSE(shows("packageDetail"));
    tap(need("packageDetailButton"));
    EXPECT_TRUE(shows("packageDetail"));
    expectNothingSqueezed();
    shot("step_four_services_package");
    tap(need("packageDetailButton"));
    EXPECT_FALSE(shows("packageDetail"));

    // Any other type of lead is told where its number goes, whatever its account number.
    lead["data"]["type"] = "NORMAL";
    lead["data"]["onlineFeeAmount"] = "phí theo biểu";
    // The lead is scripted again and reloaded through the notifier, with no new page pushed.
    script("GET", kLeadPath42, lead);
    page = qobject_cast<EKycStepFourPointTwo*>(top());
    ASSERT_TRUE(page);
    await(four().loadLeadInfo42(page->context()));
    QApplication::processEvents();
    // A NORMAL lead shows a fixed sentence in place of its number. A fee that is not a number is
    // shown as sent.
    EXPECT_EQ(lineOf("accountNumber"), "Số tài khoản: Số tài khoản sẽ gửi về số\nđiện thoại bạn đăng ký");
    EXPECT_EQ(lineOf("fee"), "Phí mở tài khoản số đẹp:\n(đã bao gồm VAT) phí theo biểu");
}

TEST_F(ServicesScreenTest, TheCardAnswerDecidesWhatTheScreenAsksNext) {
    open();
    // Unanswered: the offers and the virtual card show; no delivery, and the branch has its own title.
    EXPECT_EQ(selected("cardQuestion"), -1);
    EXPECT_TRUE(shows("EKycMultipleCards"));
    EXPECT_TRUE(shows("EKycOpenVirtualCard"));
    EXPECT_FALSE(shows("delivery"));
    EXPECT_FALSE(shows("nameInCard"));
    EXPECT_TRUE(shows("EKycChooseBranch"));
    // While no card is wanted, the branch chooser carries its own title.
    EXPECT_TRUE(shownTexts().contains("Lựa chọn chi nhánh thuận tiện giao dịch"));

    // The second answer is no: openPrimeCard() reads 1, the request stops asking for a card, and
    // the offers and the virtual card hide.
    choose("cardQuestion", 1);
    EXPECT_EQ(four().openPrimeCard(), 1);
    EXPECT_EQ(request().isRegisterCard, false);
    EXPECT_FALSE(shows("EKycMultipleCards"));
    EXPECT_FALSE(shows("EKycOpenVirtualCard"));
    EXPECT_FALSE(shows("delivery"));
    EXPECT_TRUE(shows("EKycChooseBranch"));

    choose("cardQuestion", 0);
    // The first answer is yes. It also sets delivery at home, which shows as choice 0 with its
    // address chooser.
    EXPECT_EQ(request().isRegisterCard, true);
    EXPECT_EQ(request().isReceiveAtHome, true);
    EXPECT_EQ(lineOf("nameInCard"),
              "Tên in trên thẻ: " + QString::fromStdString(answerOf(kLeadPath42)["data"]["nameInCard"].get<std::string>()));
    EXPECT_TRUE(shows("EKycMultipleCards"));
    EXPECT_TRUE(shows("EKycOpenVirtualCard"));
    EXPECT_EQ(selected("deliveryChoice"), 0);
    EXPECT_TRUE(shows("deliveryAddress"));
    EXPECT_TRUE(shows("EKycChooseBranch"));
    expectNothingSqueezed();
    shotPage("step_four_services_card_wanted");

    // Collection at a branch: the branch chooser alone.
    choose("deliveryChoice", 1);
    EXPECT_EQ(four().receiveCardAt(), 1);
    EXPECT_EQ(request().isReceiveAtHome, false);
    EXPECT_FALSE(shows("deliveryAddress"));
    EXPECT_TRUE(shows("EKycChooseBranch"));
    EXPECT_FALSE(shownTexts().contains("Lựa chọn chi nhánh thuận tiện giao dịch"));
    reveal(need("EKycChooseBranch"));
    shot("step_four_services_delivery_branch");

    // Answering yes again brings the delivery back to the current address.
    choose("cardQuestion", 1);
    choose("cardQuestion", 0);
    // Answering no and then yes again resets the delivery to home, whatever was chosen before.
    EXPECT_EQ(four().receiveCardAt(), 0);
    EXPECT_EQ(selected("deliveryChoice"), 0);
    EXPECT_TRUE(shows("deliveryAddress"));
}

TEST_F(ServicesScreenTest, OneOfferIsChosenByAnsweringAndOneOfSeveralByPicking) {
    // Several offers: the radio stands on the request's card, and a pick stores another.
    open();
    EKycMultipleCards* picker = page->multipleCards();
    ASSERT_TRUE(picker);
    // The request starts on the first offer, and the picker's radio stands on row 0.
    EXPECT_EQ(request().cardRegister, "VISA_DEBIT_CLASSIC");
    EXPECT_EQ(picker->selectedIndex(), 0);
    // Tapping row 2 stores that row's card type in the request.
    tap(picker->rows()[2]);
    EXPECT_EQ(request().cardRegister, "NAPAS_DEBIT");
    EXPECT_EQ(picker->selectedIndex(), 2);
    choose("cardQuestion", 0);
    EXPECT_EQ(request().cardRegister, "NAPAS_DEBIT") << "answering keeps the picked card";
    EXPECT_EQ(page->multipleCards()->selectedIndex(), 2);
    // The screenshot waits until every card picture inside the picker has loaded.
    ASSERT_TRUE(waitUntil([&] {
        const auto pictures = page->multipleCards()->findChildren<NetworkImage*>();
        return std::all_of(pictures.begin(), pictures.end(), [](NetworkImage* p) { return p->isLoaded(); });
    }));
    tap(picker->rows()[0]);
    shot("step_four_services_cards");
    // The page is popped so that the next part can push a new one.
    navigator().pop();
    QApplication::processEvents();

    // One offer: no picker; answering picks it or drops it. Its picture is fetched anew (the loader's
    // cache lives for the whole run, across tests of one process).
    NetworkImageLoader::instance().clearCache();
    json offers = answerOf(kCardsPath);
    // The offers answer is cut down to its first card.
    offers["data"]["cards"] = json::array({offers["data"]["cards"][0]});
    script("GET", kCardsPath, offers);
    open();
    EXPECT_FALSE(page->multipleCards());
    EXPECT_TRUE(shows("EKycSingleCard"));
    choose("cardQuestion", 1);
    // Answering no empties the card type. Answering yes stores the single offer again.
    EXPECT_EQ(request().cardRegister, "");
    EXPECT_FALSE(shows("EKycSingleCard"));
    choose("cardQuestion", 0);
    EXPECT_EQ(request().cardRegister, "VISA_DEBIT_CLASSIC");
    ASSERT_TRUE(waitUntil([&] {
        auto* picture = find<NetworkImage>("cardPicture");
        return picture && picture->isLoaded();
    }));
    // The picture was requested again from the image path, which shows the cleared cache was not
    // used.
    EXPECT_GE(requestCount(kImagePath + "?fileName=visa_classic.png"), 1u);
    reveal(need("EKycSingleCard"));
    shot("step_four_services_single_card");
}

// A card type kept with the lead is sent only while it is offered; otherwise the first offer is,
// whichever of the lead and the offers answers last, and the picker shows the card that is sent.
TEST_F(ServicesScreenTest, TheCardSentIsAnOfferAndTheOneShown) {
    const json cardsAnswer = answerOf(kCardsPath);
    // The back end offers these three card types in this order.
    const json& allCards = cardsAnswer["data"]["cards"];  // VISA_DEBIT_CLASSIC, VISA_DEBIT_PLATINUM, NAPAS_DEBIT
    json lead = answerOf(kLeadPath42);
    // Everything else answered already, so "Tiếp tục" sends at once.
    lead["data"].merge_patch({{"cardRegister", "NAPAS_DEBIT"},
                              {"isRegisterCard", true},
                              {"isRegisterCardVirtual", false},
                              {"answerQuestion", "Trường Kim Đồng"},
                              {"email", "an.nguyen@korvel.vn"},
                              {"isReceiveAtHome", false},
                              {"receiveCardBranchCode", "KV4801"},
                              {"receiveCardBranchName", "Korvel Bank - Chi nhánh Đà Nẵng"},
                              {"receiveCardBranchProvince", "Thành phố Đà Nẵng"},
                              {"receiveCardBranchProvinceCode", "48"}});
    // kHeldMs holds back whichever answer is meant to come second.
    constexpr int kHeldMs = 1500;
    const struct {
        const char* what;
        std::vector<int> offered;  // positions in the back end's own offers
        bool leadFirst;
        int sent;  // position of the card sent among the offered ones
    } cases[] = {
        {"kept card offered, lead first", {0, 1, 2}, true, 2},
        {"kept card offered, offers first", {0, 1, 2}, false, 2},
        {"kept card offered no more, lead first", {0, 1}, true, 0},
        {"kept card offered no more, offers first", {0, 1}, false, 0},
        {"one other card, lead first", {1}, true, 0},
        {"one other card, offers first", {1}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend().reset();
        json offers = cardsAnswer;
        offers["data"]["cards"] = json::array();
        for (int at : c.offered) offers["data"]["cards"].push_back(allCards[size_t(at)]);
        const json& sentCard = offers["data"]["cards"][size_t(c.sent)];
        // Lead first means the offers are held back; offers first means the lead is held back.
        script("GET", kCardsPath, offers, 200, 1, c.leadFirst ? kHeldMs : 0);
        script("GET", kLeadPath42, lead, 200, 1, c.leadFirst ? 0 : kHeldMs);
        navigator().push(createStepScreen(context(), {StepScreen::stepFourPointTwo, {}}));
        page = qobject_cast<EKycStepFourPointTwo*>(top());
        ASSERT_TRUE(page);
        // The province lists are asked for once the lead's answer is taken.
        const QString provincesAsked = kProvincesPath + "?hasBranch=false";
        if (c.leadFirst) {
            // With the lead first, the provinces are asked for while the offers are still loading.
            ASSERT_TRUE(waitUntil([&] { return requestCount(provincesAsked) == 1; }));
            ASSERT_TRUE(four().isListCardsLoading()) << "the offers come after the lead";
        } else {
            // With the offers first, they finish before any province list is asked for.
            ASSERT_TRUE(waitUntil([&] { return !four().isListCardsLoading(); }));
            ASSERT_EQ(requestCount(provincesAsked), 0u) << "the lead comes after the offers";
        }
        ASSERT_TRUE(waitUntil([&] {
            return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading() && !four().isListCardsLoading();
        }));
        QApplication::processEvents();
        ASSERT_EQ(four().listCards().size(), c.offered.size());
        // Traced through the cases: with offers {0,1,2} the kept NAPAS_DEBIT sits at position 2
        // and is sent. With {0,1} it is gone, so the first offer, VISA_DEBIT_CLASSIC, is sent.
        // With {1} the only card, VISA_DEBIT_PLATINUM, is sent.
        EXPECT_EQ(request().cardRegister.toStdString(), sentCard["cardType"]);
        if (c.offered.size() > 1) {
            ASSERT_TRUE(page->multipleCards());
            EXPECT_EQ(page->multipleCards()->selectedIndex(), c.sent) << "the radio stands on the card sent";
        } else {
            reveal(need("EKycSingleCard"));
            EXPECT_TRUE(shownTexts().contains(QString::fromStdString(sentCard["title"])));
        }
        if (c.offered.size() == 2 && c.leadFirst) {
            reveal(need("EKycMultipleCards"));
            shot("step_four_services_kept_card_gone");
        }

        submit();
        // The confirmation page is recognised by the end of its object name.
        ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName().endsWith("EKycStepFourConfirm"); }));
        const std::vector<json> sent = bodiesSentTo(kSubmit42Path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front()["cardRegister"], sentCard["cardType"]);
        // Two pops close the confirmation and then 4.2.
        navigator().pop();
        navigator().pop();
        QApplication::processEvents();
    }
}

TEST_F(ServicesScreenTest, ACardIsNeverAskedForWithoutItsType) {
    // A successful answer that holds no cards.
    const json noOffers = {{"status", "SUCCESS"}, {"data", {{"cards", json::array()}}}};
    const struct {
        const char* what;
        json answer;
        int status;
        bool failed;
        const char* leadCard;  // kept with the lead from an earlier visit
    } cases[] = {
        {"no offers", noOffers, 200, false, ""},
        {"offers that cannot be read", json("unreadable"), 500, true, ""},
        {"no offers for the lead's card", noOffers, 200, false, "NAPAS_DEBIT"},
        {"offers that cannot be read, with the lead's card", json("unreadable"), 500, true, "NAPAS_DEBIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        scriptLead(kLeadPath42, {{"cardRegister", c.leadCard}});
        // The offers are held for 1500 ms so the spinner can be seen while they are on their way.
        script("GET", kCardsPath, c.answer, c.status, 1, 1500);
        navigator().push(createStepScreen(context(), {StepScreen::stepFourPointTwo, {}}));
        page = qobject_cast<EKycStepFourPointTwo*>(top());
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading(); }));
        QApplication::processEvents();
        EXPECT_TRUE(shows("cardSpinner")) << "the offers are on their way";
        ASSERT_TRUE(waitUntil([&] { return !four().isListCardsLoading(); }));
        QApplication::processEvents();
        EXPECT_FALSE(shows("cardSpinner")) << "no spinning for ever";
        // The error line shows only when the offers could not be read, and then with the generic
        // message and exactly one toast.
        EXPECT_EQ(shows("cardOffersError"), c.failed);
        if (c.failed) {
            EXPECT_EQ(textOf("cardOffersError"), kGenericMessage);
            EXPECT_EQ(toasts, (std::vector<Toast>{{kGenericMessage, false}}));
        }
        shot(c.failed ? "step_four_services_offers_failed" : "step_four_services_no_offers");

        // Everything else answered, with the card wanted: the customer is asked for its type, and
        // nothing is sent.
        choose("cardQuestion", 0);
        choose("virtualCardChoice", 1);
        enter("securityAnswer", "Trường Kim Đồng");
        enter("email", "an.nguyen@korvel.vn");
        choose("deliveryChoice", 1);
        pickFrom(page->branchChooser()->provinceBox(), "Thành phố Đà Nẵng");
        pickFrom(page->branchChooser()->branchBox(), "Korvel Bank - Chi nhánh Đà Nẵng");
        submit();
        // With no card type to send, the submit opens a dialog that asks for one.
        ASSERT_TRUE(waitForTop("alert_dialog_choose_card"));
        EXPECT_TRUE(labelTexts().contains("Vui lòng chọn một loại thẻ"));
        shot(QStringLiteral("step_four_services_choose_card_") + (c.failed ? "failed" : "none"));
        // Dismissing the dialog returns to the page with nothing sent.
        click(need("action0"));
        ASSERT_TRUE(waitUntil([&] { return top() == page; }));
        EXPECT_EQ(requestCount(kSubmit42Path), 0u);
        navigator().pop();
        QApplication::processEvents();
    }
}

TEST_F(ServicesScreenTest, TheAddressAndBranchChoicesGoIntoTheRequest) {
    const json lead = answerOf(kLeadPath42)["data"];
    open();
    choose("cardQuestion", 0);
    EKycChooseAddress* address = page->deliveryAddress();
    EXPECT_EQ(address->provinceBox()->label().toStdString(), lead["residentialProvince"].get<std::string>());
    EXPECT_EQ(address->wardBox()->label().toStdString(), lead["residentialWard"].get<std::string>());

    // Another province: its district and ward are chosen anew, in the chooser and in the request.
    const ProvinceInfos* other = nullptr;
    for (const ProvinceInfos& p : four().provinceInfos())
        if (!other && p.provinceCode.toStdString() != lead["residentialProvinceCode"].get<std::string>()) other = &p;
    ASSERT_TRUE(other);
    // The first district of that province and its first ward.
    const DistrictsInfos& district = other->districtsInfos.front();
    const WardsInfos& ward = district.wardsInfos.front();
    pickFrom(address->provinceBox(), other->provinceName);
    EXPECT_EQ(request().receiveAtHomeProvince, other->provinceName);
    EXPECT_EQ(request().receiveAtHomeProvinceCode, other->provinceCode);
    // A new province empties the district and ward codes and the ward name in the request.
    EXPECT_EQ(request().receiveAtHomeDistrictCode, "");
    EXPECT_EQ(request().receiveAtHomeWardsCode, "");
    EXPECT_EQ(request().receiveAtHomeWards, "");
    EXPECT_EQ(address->districtBox()->label(), EKycChooseAddress::kUnchosen);
    // The submit marks the empty district box (1) and the empty ward box (2).
    submit();
    EXPECT_TRUE(address->isErrorShown(1));
    EXPECT_TRUE(address->isErrorShown(2));
    // Picking a district clears its own mark, while the ward's mark stays.
    pickFrom(address->districtBox(), district.districtName);
    EXPECT_FALSE(address->isErrorShown(1));
    EXPECT_TRUE(address->isErrorShown(2));
    pickFrom(address->wardBox(), ward.wardName);
    EXPECT_FALSE(address->isErrorShown(2));
    EXPECT_EQ(request().receiveAtHomeDistrict, district.districtName);
    EXPECT_EQ(request().receiveAtHomeWardsCode, ward.wardCode);

    // The detail line: emptied and left, it asks for a value with a red border, also once the customer
    // is back in it; typed again, the mark goes.
    tap(address->detailField());
    address->detailField()->selectAll();
    QTest::keyClick(address->detailField(), Qt::Key_Backspace);
    leaveField();
    EXPECT_EQ(request().receiveAtHomeDetail, "");
    EXPECT_TRUE(address->isErrorShown(3));
    EXPECT_TRUE(showsRedBorder(address->detailField())) << "left";
    tap(address->detailField());
    EXPECT_TRUE(showsRedBorder(address->detailField())) << "focused";
    // The text is committed while the field still has focus, and then the field is left.
    commit(address->detailField(), "Số 12 Nguyễn Văn Linh");
    leaveField();
    EXPECT_EQ(request().receiveAtHomeDetail, "Số 12 Nguyễn Văn Linh");
    EXPECT_FALSE(address->isErrorShown(3));
    EXPECT_TRUE(showsWhiteBorder(address->detailField()));

    // The branch: a province and a district empty what was chosen under them; a branch is stored
    // with its name and address.
    EKycChooseBranch* branch = page->branchChooser();
    // The branch error is still shown from the submit above, since no branch was chosen.
    EXPECT_TRUE(branch->isErrorShown());
    pickFrom(branch->provinceBox(), "Thành phố Hồ Chí Minh");
    pickFrom(branch->districtBox(), "Quận 1");
    pickFrom(branch->branchBox(), "Korvel Bank - Phòng giao dịch Tân Định");
    EXPECT_FALSE(branch->isErrorShown());
    // The notifier's flag for the branch error is off once a branch is chosen.
    EXPECT_FALSE(four().errorReceiveCardBrannchCode());
    const std::pair<QString, QString> stored[] = {
        {request().receiveCardBranchProvince, "Thành phố Hồ Chí Minh"},
        {request().receiveCardBranchProvinceCode, "79"},
        {request().receiveCardBranchDistrict, "Quận 1"},
        {request().receiveCardBranchDistrictCode, "760"},
        {request().receiveCardBranchCode, "KV7902"},
        {request().receiveCardBranchName, "Korvel Bank - Phòng giao dịch Tân Định"},
        {request().receiveCardBranchAddress, "Số 186 Hai Bà Trưng, Phường Tân Định, Quận 1, Thành phố Hồ Chí Minh"},
    };
    for (const auto& [value, expected] : stored) EXPECT_EQ(value, expected);
    shot("step_four_services_branch_chosen");

    // A new district empties the branch code, name and address and stores its own code "770".
    pickFrom(branch->districtBox(), "Quận 3");
    EXPECT_EQ(request().receiveCardBranchDistrictCode, "770");
    EXPECT_EQ(request().receiveCardBranchCode, "");
    EXPECT_EQ(request().receiveCardBranchName, "");
    EXPECT_EQ(request().receiveCardBranchAddress, "");
    pickFrom(branch->branchBox(), "Korvel Bank - Chi nhánh Quận 3");
    // A new province empties the district and the branch under it.
    pickFrom(branch->provinceBox(), "Thành phố Hà Nội");
    EXPECT_EQ(request().receiveCardBranchProvinceCode, "01");
    for (const QString& emptied : {request().receiveCardBranchDistrict, request().receiveCardBranchDistrictCode,
                                   request().receiveCardBranchCode, request().receiveCardBranchName,
                                   request().receiveCardBranchAddress})
        EXPECT_EQ(emptied, "");
    submit();
    // The submit after emptying shows the branch error again.
    EXPECT_TRUE(branch->isErrorShown()) << "the branch is missing again";
}

TEST_F(ServicesScreenTest, TheVirtualCardPanelWritesItsAnswersAndShowsTheStoredQuestion) {
    // The lead holds the question code SQS and an answer, and the panel shows both.
    scriptLead(kLeadPath42, {{"secretQuestion", "SQS"}, {"answerQuestion", "Kim Đồng"}});
    open();
    EKycOpenVirtualCard* panel = page->virtualCard();
    EXPECT_EQ(panel->question()->shownLabel(), "Tên trường tiểu học của chủ thẻ");
    EXPECT_EQ(panel->answer()->text(), "Kim Đồng");

    choose("cardQuestion", 0);
    // With a card wanted and no virtual-card answer, the submit shows the panel's error.
    submit();
    EXPECT_EQ(textOf("virtualCardError"), "Quý khách vui lòng lựa chọn mở thẻ phi vật lý (Thẻ ảo) hoặc không");
    // The second choice declines the virtual card and removes the error at once.
    choose("virtualCardChoice", 1);
    EXPECT_EQ(request().isRegisterCardVirtual, false);
    EXPECT_EQ(four().openVirtualCard(), 1);
    EXPECT_FALSE(shows("virtualCardError"));
    choose("virtualCardChoice", 0);
    EXPECT_EQ(request().isRegisterCardVirtual, true);

    tap(panel->question());
    QWidget* menu = panel->question()->menu();
    ASSERT_TRUE(menu);
    // The click lands at a fixed point in the open menu, and the entry there is expected to be the
    // one stored as SQM.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(40, 8 + 24));
    EXPECT_EQ(request().secretQuestion, "SQM");
    EXPECT_EQ(panel->question()->shownLabel(), "Họ và tên mẹ chủ thẻ");
    enter("securityAnswer", "Nguyễn Thị Lan ");
    // The answer is stored without trimming, trailing space included.
    EXPECT_EQ(request().answerQuestion, "Nguyễn Thị Lan ") << "kept as typed";
    shot("step_four_services_virtual_card");

}

TEST_F(ServicesScreenTest, OnlyAQuestionTheCustomerAnsweredIsSent) {
    // A lead without a question shows the first one; it is sent only by a customer who wants the card
    // and so answers it.
    scriptLead(kLeadPath42, {{"secretQuestion", ""}});
    open();
    EXPECT_EQ(page->virtualCard()->question()->shownLabel(), "Họ và tên mẹ chủ thẻ");
    EXPECT_TRUE(page->virtualCard()->answer()->isVisible());
    choose("cardQuestion", 0);
    enter("securityAnswer", "Nguyễn Thị Lan");
    // While the card is wanted and answered, the body to send carries SQM.
    EXPECT_EQ(four().fourPointTwoRequestToSend().secretQuestion, "SQM");

    // Declined: the question was never the customer's.
    choose("cardQuestion", 1);
    enter("email", "an.nguyen@korvel.vn");
    EKycChooseBranch* branch = page->branchChooser();
    pickFrom(branch->provinceBox(), "Thành phố Đà Nẵng");
    pickFrom(branch->branchBox(), "Korvel Bank - Chi nhánh Đà Nẵng");
    submit();
    ASSERT_TRUE(waitUntil([&] { return requestCount(kSubmit42Path) == 1; }));
    const json sent = bodiesSentTo(kSubmit42Path).front();
    EXPECT_EQ(sent["isRegisterCard"], false);
    EXPECT_EQ(sent["secretQuestion"], "");
    EXPECT_EQ(sent["answerQuestion"], "");
}

TEST_F(ServicesScreenTest, TheReferrerIsLookedUpOnceTheFieldHasBeenLeftForAWhile) {
    open();
    // The lookup path with the code as daoNumber.
    const QString lookup2045 = kReferrerPath + "?daoNumber=2045";
    enter("referrer", "2045");
    EKycTextInput* referrer = need<EKycEditText>("referrer")->input();
    ASSERT_TRUE(referrer->hasFocus());
    // Left, entered and left again within one turn of the event loop: the first wait cannot run out
    // in between, however slow the machine. The second leaving restarts it: one lookup in all, a quiet
    // time after the last leaving.
    referrer->clearFocus();
    EXPECT_TRUE(page->isReferrerLookupPending());
    referrer->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(referrer->hasFocus());
    // The timer starts at the second leaving. The answer must not be shown before the quiet time
    // has passed since then.
    QElapsedTimer sinceLeftAgain;
    sinceLeftAgain.start();
    referrer->clearFocus();
    EXPECT_TRUE(page->isReferrerLookupPending());
    ASSERT_TRUE(waitUntil([&] { return textOf("referrerName") == "Phạm Quốc Bảo"; }));
    EXPECT_GE(sinceLeftAgain.elapsed(), EKycStepFourPointTwo::kReferrerDelayMs) << "not before the quiet time";
    EXPECT_FALSE(page->isReferrerLookupPending());
    // Only one lookup went out for both leavings, and the request stores the code.
    EXPECT_EQ(requestCount(lookup2045), 1u);
    EXPECT_EQ(request().daoCode, "2045");

    // A found referrer leaves the border white.
    EXPECT_TRUE(showsWhiteBorder(referrer));

    // An unknown code: the verdict under the field, whose border turns red, with the focus or without.
    enter("referrer", "9999");
    leaveField();
    ASSERT_TRUE(waitUntil([&] { return textOf("referrerError") == "Mã DAO Không chính xác"; }));
    EXPECT_EQ(textOf("referrerName"), "");
    EXPECT_TRUE(referrer->hasErrorBorder());
    EXPECT_TRUE(showsRedBorder(referrer)) << "left";
    shot("step_four_services_referrer_error");
    tap(referrer);
    ASSERT_TRUE(referrer->hasFocus());
    EXPECT_TRUE(showsRedBorder(referrer)) << "focused";
    shot("step_four_services_referrer_error_focused");

    // Three characters: the result row empties without asking the back end.
    backend().reset();
    enter("referrer", "123");
    leaveField();
    ASSERT_TRUE(waitUntil([&] { return !page->isReferrerLookupPending() && !shows("referrerError"); }));
    EXPECT_EQ(textOf("referrerName"), "");
    EXPECT_TRUE(showsWhiteBorder(referrer));
    EXPECT_TRUE(bodiesSentTo(kReferrerPath).empty());
    EXPECT_EQ(request().daoCode, "123");

    // An answer that comes after a newer lookup is not shown.
    const json oldReferrer = {{"status", "SUCCESS"}, {"data", {{"name", "Người giới thiệu cũ"}}}};
    // The older code's answer is held for 2500 ms, so it arrives after the newer one.
    script("GET", kReferrerPath, oldReferrer, 200, 1, 2500);
    // The console lines matching this marker are counted before the two lookups.
    const qsizetype answersBefore = console->lines().filter("AAAA: ").size();
    enter("referrer", "1001");
    leaveField();
    // The newer code is typed only after the older lookup has gone out.
    ASSERT_TRUE(waitUntil([&] { return requestCount(kReferrerPath + "?daoNumber=1001") == 1; }));
    enter("referrer", "30517");
    leaveField();
    ASSERT_TRUE(waitUntil([&] { return textOf("referrerName") == "Lê Hoàng Yến"; }));
    // Both answers have come; the older one was dropped as it came, before it was read.
    ASSERT_TRUE(waitUntil([] { return ApiHelper::requestsInFlight() == 0; }));
    // Only one more matching line appears, because only the newer answer was read.
    EXPECT_EQ(console->lines().filter("AAAA: ").size(), answersBefore + 1);
    QApplication::processEvents();
    EXPECT_EQ(textOf("referrerName"), "Lê Hoàng Yến");
    EXPECT_EQ(request().daoCode, "30517");

    // Typed on after its lookup left: the older code's answer is not shown either.
    script("GET", kReferrerPath, oldReferrer, 200, 1, 400);
    enter("referrer", "1001");
    // The lookup is started through the notifier with "1001" in the field, and the code then
    // changes before its answer returns.
    QCoro::Task<void> lookup = four().getDAO(page->context());
    enter("referrer", "10011");
    // Awaiting the lookup throws ScreenGone, and no referrer name is stored.
    EXPECT_THROW(await(std::move(lookup)), ScreenGone) << "the lookup unwinds without acting on its answer";
    EXPECT_EQ(four().daoName(), "");
}

TEST_F(ServicesScreenTest, AnEmptyFormShowsEveryMissingAnswerAndSendsNothing) {
    // An existing user name of two characters can be edited here and fails the 6 to 50 character
    // rule.
    scriptLead(kLeadPath42, {{"isYqmUserNamelExist", true}, {"userNameRegisterZuv", "an"}});
    open();
    EXPECT_TRUE(need<EKycEditText>("userName")->input()->isEnabled()) << "a name of the lead's own can be changed";
    submit();
    EXPECT_EQ(need<EKycEditText>("userName")->shownError(), "Vui lòng nhập đúng định dạng và từ 6 đến 50 ký tự");
    EXPECT_EQ(need<EKycEditText>("email")->shownError(), "Vui lòng nhập địa chỉ email");
    EXPECT_EQ(textOf("cardError"), "Quý khách vui lòng lựa chọn mở thẻ hoặc không");
    EXPECT_TRUE(page->branchChooser()->isErrorShown());
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    // Screen 4.2 refuses with kCheckInputToast, not the incomplete toast of 4.1.
    EXPECT_EQ(toasts.back(), (Toast{EKycStepFourNotifier::kCheckInputToast, false}));
    // The wait's result is ignored, so the screenshots are taken whether or not the toast has
    // gone.
    waitUntil([] { return !ToastHelper::isShowing(); });
    shotPage("step_four_services_errors");

    // Answering the card question clears its error; a bad address is named as it is left.
    choose("cardQuestion", 0);
    EXPECT_FALSE(shows("cardError"));
    // An address with capitals fails the lower-case rule when the field is left.
    enter("email", "An.Nguyen@korvel.vn");
    leaveField();
    EXPECT_EQ(need<EKycEditText>("email")->shownError(), "Địa chỉ email không hợp lệ");
    enter("userName", "an nguyen");
    leaveField();
    // The user name is stored as typed even though it is flagged.
    EXPECT_EQ(request().userNameRegisterZuv, "an nguyen");
    EXPECT_EQ(need<EKycEditText>("userName")->shownError(), "Vui lòng nhập đúng định dạng và từ 6 đến 50 ký tự");
    EXPECT_TRUE(bodiesSentTo(kSubmit42Path).empty());
}

TEST_F(ServicesScreenTest, AFilledFormIsSentAsShownAndOpensTheConfirmation) {
    const json lead = answerOf(kLeadPath42)["data"];
    open();
    // The spaces around the address raise no error, and the body carries it trimmed.
    enter("email", "  an.nguyen@korvel.vn ");
    leaveField();
    EXPECT_EQ(need<EKycEditText>("email")->shownError(), "");
    choose("cardQuestion", 0);
    // Row 1 is VISA_DEBIT_PLATINUM, the card type the body sends.
    tap(page->multipleCards()->rows()[1]);
    choose("virtualCardChoice", 0);
    enter("securityAnswer", "Trường Kim Đồng");
    choose("deliveryChoice", 1);
    EKycChooseBranch* branch = page->branchChooser();
    pickFrom(branch->provinceBox(), "Thành phố Đà Nẵng");
    pickFrom(branch->branchBox(), "Korvel Bank - Chi nhánh Đà Nẵng");
    // The code is typed and sent without the field being left first.
    enter("referrer", "112233");
    submit();

    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName().endsWith("EKycStepFourConfirm"); }));
    // The confirmation is pushed as a fullscreen dialog route.
    EXPECT_TRUE(navigator().topRoute()->options().fullscreenDialog);
    const auto sent = requestsTo(kSubmit42Path.toStdString());
    ASSERT_EQ(sent.size(), 1u);
    auto text = [&](const char* member) { return QString::fromStdString(lead[member].get<std::string>()); };
    // The home-delivery members carry the lead's residential values even though the card is
    // collected at a branch. "email" goes empty, the branch's district is empty, and the user name
    // is the phone number.
    const QString expected =
        QStringLiteral(R"({"answerQuestion":"Trường Kim Đồng","cardRegister":"VISA_DEBIT_PLATINUM","daoCode":"112233",)"
                       R"("email":"","emailRegisterZuv":"an.nguyen@korvel.vn","isReceiveAtHome":false,)"
                       R"("isRegisterCard":true,"isRegisterCardVirtual":true,"receiveAtHomeDetail":"%1",)"
                       R"("receiveAtHomeDistrict":"%2","receiveAtHomeDistrictCode":"%3","receiveAtHomeProvince":"%4",)"
                       R"("receiveAtHomeProvinceCode":"%5","receiveAtHomeWards":"%6","receiveAtHomeWardsCode":"%7",)"
                       R"("receiveCardBranchCode":"KV4801","secretQuestion":"SQM","userNameRegisterZuv":"%8",)"
                       R"("receiveCardBranchAddress":"Số 90 Nguyễn Văn Linh, Phường Nam Dương, Quận Hải Châu, Thành phố Đà Nẵng",)"
                       R"("receiveCardBranchProvince":"Thành phố Đà Nẵng","receiveCardBranchProvinceCode":"48",)"
                       R"("receiveCardBranchDistrict":"","receiveCardBranchDistrictCode":"",)"
                       R"("receiveCardBranchName":"Korvel Bank - Chi nhánh Đà Nẵng"})")
            .arg(text("residentialAddress"), text("residentialDistrict"), text("residentialDistrictCode"),
                 text("residentialProvince"), text("residentialProvinceCode"), text("residentialWard"),
                 text("residentialWardCode"), phone);
    // The raw body text is compared, so member order and escaping both count.
    EXPECT_EQ(QString::fromStdString(sent.front()["body"].get<std::string>()), expected);
    EXPECT_FALSE(four().isLoading());
}

// A code typed and "Tiếp tục" tapped at once: the entries go with the code as typed, and nothing is
// looked up after them. A tap that sends nothing leaves the lookup to run.
TEST_F(ServicesScreenTest, NoReferrerIsLookedUpOnceTheEntriesHaveGone) {
    open();
    enter("referrer", "5566");
    submit();  // the card question is unanswered: nothing goes
    // A refused submit leaves the pending lookup to run.
    ASSERT_TRUE(waitUntil([&] { return requestCount(kReferrerPath + "?daoNumber=5566") == 1; }));
    EXPECT_TRUE(bodiesSentTo(kSubmit42Path).empty());

    enter("email", "an.nguyen@korvel.vn");
    choose("cardQuestion", 1);
    EKycChooseBranch* branch = page->branchChooser();
    pickFrom(branch->provinceBox(), "Thành phố Đà Nẵng");
    pickFrom(branch->branchBox(), "Korvel Bank - Chi nhánh Đà Nẵng");
    backend().reset();
    // The submit answer is held for 1500 ms so the field can be left again while it is on its way.
    script("POST", kSubmit42Path, {{"status", "SUCCESS"}, {"code", "00"}, {"message", ""}}, 200, 1, 1500);
    enter("referrer", "6677");
    submit();
    // The busy state starts as soon as the submit is tapped.
    ASSERT_TRUE(four().isLoading());
    EXPECT_FALSE(page->isReferrerLookupPending()) << "the lookup the tap asked for is dropped";
    // Left again while the entries are on their way.
    enter("referrer", "7788");
    leaveField();
    EXPECT_FALSE(page->isReferrerLookupPending());
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "EKycStepFourConfirm"; }));
    EXPECT_FALSE(page->isReferrerLookupPending()) << "none waits to run under the confirmation";
    const auto sent = bodiesSentTo(kSubmit42Path);
    ASSERT_EQ(sent.size(), 1u);
    // The body carries the code as typed, and no lookup went out after the reset.
    EXPECT_EQ(sent.front()["daoCode"], "6677");
    EXPECT_TRUE(bodiesSentTo(kReferrerPath).empty());
}

// A lead's text longer than its field's limit shows whole and goes whole; it can be edited within its own
// length (a deleted character is typed back), and typing stops there.
TEST_F(ServicesScreenTest, AStartingTextOverItsFieldsLimitShowsAndGoesWholeAndTypingStopsThere) {
    const struct {
        const char* field;
        const char* leadMember;
        QString text;
        QString FourPointTwoRequestModel::*sent;
    } cases[] = {
        {"email", "email", "nguyen.van.an.19901234@congtyabc.com.vn", &FourPointTwoRequestModel::emailRegisterZuv},
        {"userName", "userNameRegisterZuv", "nguyen.van.an.1990.congty.abc.chinhanh.hanoi.vn.001",
         &FourPointTwoRequestModel::userNameRegisterZuv},
        {"referrer", "daoCode", "12345678901", &FourPointTwoRequestModel::daoCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The lead's text is longer than the field's limit. The user name can be edited because a
        // name of the lead's own exists.
        scriptLead(kLeadPath42, {{c.leadMember, c.text.toStdString()}, {"isYqmUserNamelExist", true}});
        open();
        EKycTextInput* input = need<EKycEditText>(c.field)->input();
        EXPECT_EQ(input->text(), c.text);
        EXPECT_EQ(four().fourPointTwoRequestToSend().*c.sent, c.text);

        tap(input);
        QTest::keyClick(input, Qt::Key_End);
        // The field's text already fills its limit, so the extra key is refused.
        QTest::keyClick(input, Qt::Key_7);
        EXPECT_EQ(input->text(), c.text) << "a character past the limit is refused";
        QTest::keyClick(input, Qt::Key_Backspace);
        // Backspace removes the last character.
        const QString shortened = c.text.chopped(1);
        EXPECT_EQ(input->text(), shortened);
        leaveField();
        EXPECT_EQ(four().fourPointTwoRequestToSend().*c.sent, shortened);

        tap(input);
        QTest::keyClick(input, Qt::Key_End);
        // Every case's text ends in an ASCII character, so it can be typed back as a key.
        QTest::keyClick(input, c.text.back().toLatin1());
        EXPECT_EQ(input->text().toStdString(), c.text.toStdString()) << "the deleted character comes back";
        QTest::keyClick(input, Qt::Key_7);
        // The limit is the starting text's length, so one character more is refused.
        EXPECT_EQ(input->text().toStdString(), c.text.toStdString()) << "past the starting text's length, refused";
        leaveField();
        EXPECT_EQ((four().fourPointTwoRequestToSend().*c.sent).toStdString(), c.text.toStdString());
        // The page is popped so the next case opens a new one.
        navigator().pop();
    }
}

// The e-mail typed here is sent as the online-banking one; back on this page, the lead brings it back.
TEST_F(ServicesScreenTest, TheTypedEmailComesBackWithTheLead) {
    passCapture();
    navigator().push(createStepScreen(context(), {StepScreen::stepFourPointOne, {}}));
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointOneLoaded(); }));
    tap(need("submit"));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    page = qobject_cast<EKycStepFourPointTwo*>(top());
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isListCardsLoading(); }));
    enter("email", "an.nguyen@korvel.vn");
    choose("cardQuestion", 1);
    EKycChooseBranch* branch = page->branchChooser();
    pickFrom(branch->provinceBox(), "Thành phố Đà Nẵng");
    pickFrom(branch->branchBox(), "Korvel Bank - Chi nhánh Đà Nẵng");
    submit();
    ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
    const auto sent = bodiesSentTo(kSubmit42Path);
    ASSERT_EQ(sent.size(), 1u);
    // The typed address goes as emailRegisterZuv, and "email" is sent empty.
    EXPECT_EQ(sent.front()["email"], "");
    EXPECT_EQ(sent.front()["emailRegisterZuv"], "an.nguyen@korvel.vn");

    // "Hủy", the back arrow, and "Tiếp tục" on the personal details.
    click(need("cancel"));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    tap(need("back"));
    ASSERT_TRUE(waitForTop("EKycStepFourPointOne"));
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointOneLoaded(); }));
    tap(need("submit"));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    page = qobject_cast<EKycStepFourPointTwo*>(top());
    ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading(); }));
    QApplication::processEvents();
    auto* email = need<EKycEditText>("email");
    EXPECT_EQ(email->text(), "an.nguyen@korvel.vn");
    // shownError() gives an optional, and having no error counts as empty.
    EXPECT_EQ(email->shownError().value_or(""), "");
    EXPECT_EQ(four().fourPointTwoRequestToSend().emailRegisterZuv, "an.nguyen@korvel.vn");
    shot("step_four_services_email_back");
}

TEST_F(ServicesScreenTest, AFailedLoadUncoversThePageAndTheBackArrowLeadsToThePersonalDetails) {
    // The 4.2 lead path answers status 503 with an empty body.
    scriptText("GET", kLeadPath42, "", 503);
    navigator().push(createStepScreen(context(), {StepScreen::stepFourPointTwo, {}}));
    ASSERT_TRUE(waitUntil([&] { return four().fourPointTwoLoadFailed(); }));
    QApplication::processEvents();
    EXPECT_FALSE(context().loadingOverlay().isShowing());
    EXPECT_TRUE(shows("loadError"));
    EXPECT_FALSE(need<EKycButtonAction>("submit")->isActionEnabled());
    // Choices made before any data came are not taken.
    choose("cardQuestion", 0);
    // The tap leaves openPrimeCard() at -1 and checks no button.
    EXPECT_EQ(four().openPrimeCard(), -1);
    EXPECT_EQ(selected("cardQuestion"), -1);
    shot("step_four_services_load_failed");

    events.clear();
    tap(need("back"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName().endsWith("EKycStepFourPointOne"); }));
    // Going back replaced 4.2 with 4.1, so 4.2 is no longer on the route stack.
    EXPECT_FALSE(routeNames().contains("EKycStepFourPointTwo")) << "replaced, not covered";
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events.front().name, "REGISTER_eKYC_VAS_BACK");
}

}  // namespace
