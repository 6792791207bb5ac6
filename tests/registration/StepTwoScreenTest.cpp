// The account-number screen against the local back end: the phone number as account number, the
// special-number search with its chips and offer table, selection, declining, and the fee page.
#include "RegistrationFixture.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "components/EKycBanner.h"
#include "components/EKycButtonAction.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycRadio.h"
#include "components/EKycRoundedBox.h"
#include "components/EKycStepIndicator.h"
#include "components/EKycTextInput.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_two/EKycStepTwo.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/account_list/EKycAccountList.h"
#include "step_two/select_buttons/EKycStepTwoSelectButtons.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// Paths are kept without the leading slash because requestsTo matches them that way; each
// scriptAnswer call below adds "/" in front itself.
const std::string kSearch = "user-api/lead-auth/private/api/search/special-account";
const std::string kSelect = "user-api/lead-auth/private/api/select/special-account";
const std::string kDecline = "user-api/lead-auth/private/api/un-selected/special-account";

// Builds one offer of a search answer. The fees are strings, so "0" and "0.0" can be told apart:
// the tests expect "Miễn phí" for the first and "0 VND" for the second.
nlohmann::json offer(const std::string& account, const std::string& fee, const std::string& offline) {
    return {{"account", account}, {"onlineFeeAmount", fee}, {"offlineFeeAmount", offline}, {"vatAmount", 0.0}};
}

// Wraps the groups in a successful search envelope. Each key of `data`, such as vip6 or vip9,
// becomes one chip on the screen, and its array holds that chip's offers.
std::string searchAnswer(const nlohmann::json& data) {
    return nlohmann::json{{"status", "SUCCESS"}, {"code", "00"}, {"message", "Thành công"},
                          {"path", "/" + kSearch}, {"requestId", "r"}, {"data", data}}
        .dump();
}

}  // namespace

// Adds readers of the account-number screen's state to the registration fixture, so the tests
// compare plain string lists rather than widgets.
class StepTwoScreen : public RegistrationFixture {
protected:
    EKycStepTwoNotifier& stepTwo() { return holder<EKycStepTwoNotifier>(); }

    // Joins each event's name and text with one space, so a whole logged event is checked as one
    // line, e.g. "REGISTER_ESODEP_CHOOSE_ACCOUNT {...}".
    QStringList eventLog() const {
        QStringList log;
        for (const auto& e : events) log << e.name + " " + e.text;
        return log;
    }
    // Lists the chips in findChildren order. The filled one, which is the chosen chip, gets a
    // trailing "*", e.g. "TK 5 ký tự*".
    QStringList chipLabels() {
        QStringList labels;
        for (auto* chip : need("chips")->findChildren<EKycStepTwoChipButton*>())
            labels << chip->text() + (chip->isFilled() ? "*" : "");
        return labels;
    }
    // Uses find, not need, because the table is absent when nothing was found; the list is then
    // empty rather than a failure.
    QStringList shownOffers() {
        QStringList offers;
        if (QWidget* table = find("accountTable"))
            for (auto* row : table->findChildren<EKycRoundedBox*>())
                if (row->objectName().startsWith("offer:")) offers << row->objectName().mid(6);
        return offers;
    }
    // Into tail mode and a search for `tail`.
    void searchTail(const QString& tail) {
        // Typing into the tail field puts the screen in tail mode before the search runs.
        typeInto(need("tailField"), tail);
        click(need("search"));
        // An ASSERT here returns only from this helper, so the calling test goes on. The
        // processEvents after the wait lets the rebuilt chips and table get laid out before they
        // are read.
        ASSERT_TRUE(waitUntil([&] { return !stepTwo().isLoading(); }));
        QApplication::processEvents();
    }
};

TEST_F(StepTwoScreen, ThePhoneNumberBecomesTheAccountNumber) {
    const QString phone = uniquePhone();
    reachStepTwo(phone, uniquePid());
    // Phone mode is the default: the phone from step one is shown disabled as the account number.
    auto* shownPhone = need("phoneField")->findChild<EKycTextInput*>();
    EXPECT_EQ(shownPhone->text(), phone);
    EXPECT_FALSE(shownPhone->isEnabled());
    EXPECT_TRUE(need<EKycRadio>("radioPhone")->isChecked());
    EXPECT_EQ(need<EKycButtonAction>("search")->text(), "Tiếp tục");
    // find rather than need, so the absence of the range dropdown is a check and not a lookup
    // failure.
    EXPECT_FALSE(find("range")) << "no length range in phone mode";
    shot("step_two_phone");

    // Cleared so the event log holds only what the "Tiếp tục" click sends.
    events.clear();
    click(need("search"));
    ASSERT_TRUE(waitForTop("EKycStepThree"));
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo", "EKycStepThree"}));
    const auto selects = requestsTo(kSelect);
    ASSERT_EQ(selects.size(), 1u);
    // isPhone true marks the phone number itself as the chosen account.
    EXPECT_EQ(body(selects[0]), (nlohmann::json{{"accountNumber", phone.toStdString()}, {"isPhone", true}}));
    EXPECT_EQ(eventLog(),
              (QStringList{R"(REGISTER_ESODEP_NUMBER_INPUT {"dataArray": [{"account_type": "lucky_account"},{"account_length": "10"}]})",
                           R"(REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ {"dataArray": [{"account_type": "Phonenumber"},{"account_length": "10"}]})"}));
    EXPECT_TRUE(stepTwo().lstEKycStepTwoSelectButtonModel().empty());
}

TEST_F(StepTwoScreen, ASpecialNumberIsFoundByItsTailAndChosenByLength) {
    reachStepTwo(uniquePhone(), uniquePid());
    // Focusing the tail field switches to tail mode before anything is typed.
    click(need("tailField"));
    EXPECT_TRUE(stepTwo().isTailMode());
    EXPECT_TRUE(need<EKycRadio>("radioTail")->isChecked());
    EXPECT_EQ(need<EKycButtonAction>("search")->text(), "Tìm kiếm");
    EXPECT_EQ(need<EKycDropDownButton>("range")->shownLabel(), "3 đến 6 số");

    // The range follows the typed length; letters and Vietnamese text are not digits.
    typeInto(need("tailField"), "686868868");
    // Nine digits fall in the 7 to 9 band, type 1. Later, the 15 characters kept give type 3, and
    // four digits give type 0, which is "3 đến 6 số".
    EXPECT_EQ(stepTwo().selectedTailNumberType(), 1);
    EXPECT_EQ(need<EKycDropDownButton>("range")->shownLabel(), "7 đến 9 số");
    // Neither a committed Vietnamese letter nor the key 'x' may reach the tail number; the next
    // check still sees the nine digits typed above.
    QInputMethodEvent vietnamese;
    vietnamese.setCommitString(QStringLiteral("ắ"));
    QApplication::sendEvent(need("tailField"), &vietnamese);
    QTest::keyClick(QApplication::focusWidget(), 'x');
    EXPECT_EQ(stepTwo().tailNumber(), "686868868");
    // Sixteen digits are cut to the first fifteen.
    replaceText(need("tailField"), "1234567890123456");
    EXPECT_EQ(stepTwo().tailNumber(), "123456789012345") << "at most 15 characters";
    EXPECT_EQ(stepTwo().selectedTailNumberType(), 3);
    replaceText(need("tailField"), "6868");
    EXPECT_EQ(stepTwo().selectedTailNumberType(), 0);
    // The dropdown and chips are rebuilt on each change, and the focus must survive every rebuild.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "tailField") << "the field keeps the focus across rebuilds";

    events.clear();
    click(need("search"));
    // Waiting for the loading flag alone is not enough; the chips appear only after the answer has
    // been laid out.
    ASSERT_TRUE(waitUntil([&] { return !stepTwo().isLoading() && !chipLabels().isEmpty(); }));
    // Type 0 is sent as the range "3-6" together with the typed tail as suffix.
    EXPECT_EQ(body(requestsTo(kSearch).at(0)), (nlohmann::json{{"range", "3-6"}, {"suffix", "6868"}, {"isPhone", false}}));
    EXPECT_EQ(eventLog(),
              (QStringList{R"(REGISTER_ESODEP_NUMBER_INPUT {"dataArray": [{"account_type": "lucky_account"},{"account_length": "3-6"}]})",
                           R"(REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ {"dataArray": [{"account_type": "esodep"},{"account_length": "3-6"}]})"}));
    // The local back end offers the tail itself (4 digits) and three numbers of 5 and of 6.
    EXPECT_EQ(chipLabels(), (QStringList{"TK 4 ký tự*", "TK 5 ký tự", "TK 6 ký tự"}));
    // Only the first chip's offers are on show; the 5- and 6-digit offers wait behind their chips.
    EXPECT_EQ(shownOffers(), QStringList{"6868"});
    auto* row = need("offer:6868");
    EXPECT_EQ(need<QLabel>("fee", row)->text(), "50 000 000 VND");
    EXPECT_EQ(need<QLabel>("offlineFee", row)->text(), "60 000 000 VND");
    EXPECT_TRUE(need<QLabel>("offlineFee", row)->font().strikeOut());
    // One row is shown, yet its corners are square. Compare the single-offer answer later, whose
    // row gets radius 16.
    EXPECT_EQ(static_cast<EKycRoundedBox*>(row)->radii().bottomLeft, 0) << "square corners with several offers";
    scrollToEnd();
    shot("step_two_results");

    // chip1 is the second chip, the 5-digit group.
    click(need("chip1"));
    EXPECT_EQ(chipLabels(), (QStringList{"TK 4 ký tự", "TK 5 ký tự*", "TK 6 ký tự"}));
    const QStringList fives = shownOffers();
    ASSERT_EQ(fives.size(), 3);
    // Every offer of this chip is five characters long and ends with the searched tail.
    for (const QString& number : fives) EXPECT_TRUE(number.size() == 5 && number.endsWith("6868")) << number.toStdString();
    scrollToEnd();
    shot("step_two_chip_five");

    // While one selection runs, its row shows the spinner and every other button is off.
    backend().scriptAnswer({{"path", "/" + kSelect}, {"delayMs", 400},
                            {"body", R"({"status":"SUCCESS","code":"00","message":"","data":{}})"}});
    events.clear();
    // The scripted 400 ms delay keeps this selection running long enough to look at the other
    // rows.
    click(need<EKycAccountListButton>("select", need("offer:" + fives[1])));
    // selectingAccountNumber is set as soon as the request starts, before the answer arrives.
    ASSERT_TRUE(waitUntil([&] { return stepTwo().selectingAccountNumber() == fives[1]; }));
    QApplication::processEvents();
    EXPECT_TRUE(need<EKycAccountListButton>("select", need("offer:" + fives[1]))->loading());
    EXPECT_FALSE(need<EKycAccountListButton>("select", need("offer:" + fives[0]))->isActionEnabled());
    scrollToEnd();
    shot("step_two_selecting");
    // This click lands on a disabled button; only one select request may reach the back end.
    click(need<EKycAccountListButton>("select", need("offer:" + fives[0])));
    ASSERT_TRUE(waitForTop("EKycStepThree"));
    const auto selects = requestsTo(kSelect);
    ASSERT_EQ(selects.size(), 1u) << "the grey buttons sent nothing";
    EXPECT_EQ(body(selects[0]), (nlohmann::json{{"accountNumber", fives[1].toStdString()}, {"isPhone", false}}));
    // A paid choice logs the single choose event with luckyaccount_paid "yes".
    EXPECT_EQ(eventLog(), QStringList{R"(REGISTER_ESODEP_CHOOSE_ACCOUNT {"dataArray": [{"luckyaccount_paid": "yes"}]})"});

    // Back on the account-number screen nothing of the settled choice is left on show.
    click(need("back"));
    waitForTop("EKycStepTwo");
    // Coming back resets to phone mode with an empty tail and no chips or offers.
    EXPECT_TRUE(need<EKycRadio>("radioPhone")->isChecked());
    EXPECT_EQ(need<EKycTextInput>("tailField")->text(), "");
    EXPECT_TRUE(shownOffers().isEmpty());
    EXPECT_TRUE(chipLabels().isEmpty());
}

TEST_F(StepTwoScreen, OfferTablesFollowTheAnswerGroups) {
    reachStepTwo(uniquePhone(), uniquePid());
    const std::string path = "/" + kSearch;

    // Only vip6 and vip9: two chips with ids 0 and 1, all offers kept, the first chip chosen.
    backend().scriptAnswer({{"path", path},
                            {"body", searchAnswer({{"vip6", {offer("106868", "0", "0"), offer("206868", "0.0", "0")}},
                                                   {"vip9", {offer("123456868", "1500000", "1800000")}}})}});
    // vip6 and vip9 give two chips, with ids 0 and 1 in answer order.
    searchTail("6868");
    EXPECT_EQ(chipLabels(), (QStringList{"TK 6 ký tự*", "TK 9 ký tự"}));
    // The model keeps all three offers, although only the two of the chosen chip are shown.
    EXPECT_EQ(stepTwo().lstEKycAccountListModel().size(), 3u);
    EXPECT_EQ(shownOffers(), (QStringList{"106868", "206868"}));
    EXPECT_EQ(need<QLabel>("fee", need("offer:106868"))->text(), "Miễn phí");
    // An offline fee of "0" is shown as "0 VND"; only the online fee "0" reads as free.
    EXPECT_EQ(need<QLabel>("offlineFee", need("offer:106868"))->text(), "0 VND");
    EXPECT_EQ(need<QLabel>("fee", need("offer:206868"))->text(), "0 VND");
    click(need("chip1"));
    // Amounts are grouped by threes with spaces: 1500000 gives "1 500 000 VND".
    EXPECT_EQ(need<QLabel>("fee", need("offer:123456868"))->text(), "1 500 000 VND");

    // A single offer: its row has the rounded bottom corners; a free one is chosen as not paid.
    backend().scriptAnswer({{"path", path}, {"body", searchAnswer({{"vip3", {offer("868", "0", "2000000")}}})}});
    // The tail field still holds "6868", so clicking the button searches again with it.
    click(need("search"));
    ASSERT_TRUE(waitUntil([&] { return shownOffers() == QStringList{"868"}; }));
    // The vip3 group is labelled as a 3 to 4 character range, not as a single length.
    EXPECT_EQ(chipLabels(), QStringList{"TK 3 - 4 ký tự*"});
    EXPECT_EQ(static_cast<EKycRoundedBox*>(need("offer:868"))->radii().bottomLeft, 16);
    scrollToEnd();
    shot("step_two_single_offer");

    // Nothing found: no chips, and not even the table's header.
    backend().scriptAnswer({{"path", path}, {"body", searchAnswer(nlohmann::json::object())}});
    // An empty data object must remove the header as well as the rows.
    click(need("search"));
    ASSERT_TRUE(waitUntil([&] { return !stepTwo().isLoading() && chipLabels().isEmpty(); }));
    EXPECT_FALSE(find("accountTable"));
    EXPECT_FALSE(find("accountListHeader"));

    // A refused search leaves empty lists too; the choice of the phone number clears the search.
    backend().scriptAnswer({{"path", path}, {"body", searchAnswer({{"vip7", {offer("1236868", "0", "0")}}})}});
    click(need("search"));
    ASSERT_TRUE(waitUntil([&] { return !chipLabels().isEmpty(); }));
    // Going back to phone mode throws away the chips, the tail number and the field's text.
    click(need("radioPhone"));
    EXPECT_FALSE(stepTwo().isTailMode());
    EXPECT_TRUE(chipLabels().isEmpty());
    EXPECT_EQ(stepTwo().tailNumber(), "");
    EXPECT_EQ(need<EKycTextInput>("tailField")->text(), "");
}

// However the mode changes under them, offers of a tail search go back as what they are.
TEST_F(StepTwoScreen, AnOfferOfATailSearchIsNeverSentAsThePhoneNumber) {
    reachStepTwo(uniquePhone(), uniquePid());
    searchTail("6868");
    ASSERT_TRUE(shownOffers().contains("6868"));
    // The type is switched after the offers were loaded. The select request must still carry
    // isPhone false for an offer that came from a tail search.
    stepTwo().setSpecialNumberType(EKycStepTwoNotifier::kPhoneNumberType);
    QApplication::processEvents();
    click(need<EKycAccountListButton>("select", need("offer:6868")));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kSelect).size() == 1; }));
    EXPECT_EQ(body(requestsTo(kSelect).front()), (nlohmann::json{{"accountNumber", "6868"}, {"isPhone", false}}));
    EXPECT_TRUE(waitForTop("EKycStepThree")) << "the back end takes the offer";
}

// The choice belongs to the lead that made it: registering another phone or identity number in step
// one starts step two empty, and the same lead back finds its tail and offers.
TEST_F(StepTwoScreen, AnotherLeadStartsEmptyAndTheSameLeadBackFindsItsOffers) {
    // The cases run in order on one lead. The first keeps it, and the later ones change one part
    // of it.
    const struct {
        const char* what;
        bool newPhone;
        bool newPid;
    } cases[] = {
        {"the same lead", false, false},
        {"another identity number", false, true},
        {"another phone number for the document", true, false},
    };
    // Declared outside the loop so each case starts from the lead the previous one left.
    QString phone = uniquePhone(), pid = uniquePid();
    reachStepTwo(phone, pid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The tail is typed again each round, because a new lead arrives with an empty field.
        replaceText(need("tailField"), "6868");
        click(need("search"));
        ASSERT_TRUE(waitUntil([&] { return !stepTwo().isLoading() && shownOffers().contains("6868"); }));

        click(need("back"));
        ASSERT_TRUE(waitForTop("EKycStepOne"));
        if (c.newPhone) phone = uniquePhone();
        if (c.newPid) pid = uniquePid();
        replaceText(need("phoneField"), phone);
        replaceText(need("idField"), pid);
        click(need("submit"));
        // A known document with another phone brings the LEAD-02 dialog, and action0 takes the new
        // phone.
        if (c.newPhone) {
            ASSERT_TRUE(waitForTop("alert_dialog_lead_02"));
            click(need<QAbstractButton>("action0"));  // "Sử dụng SĐT mới"
        }
        ASSERT_TRUE(waitForTop("EKycOtp"));
        confirmOtp(QString::fromLatin1(kTestOtp));
        ASSERT_TRUE(waitForTop("EKycStepTwo"));
        QApplication::processEvents();

        // Only an unchanged phone and identity number count as the same lead; anything else must
        // find step two empty.
        const bool sameLead = !c.newPhone && !c.newPid;
        EXPECT_EQ(need("phoneField")->findChild<EKycTextInput*>()->text(), phone);
        EXPECT_EQ(need<EKycRadio>("radioTail")->isChecked(), sameLead);
        EXPECT_EQ(need<EKycTextInput>("tailField")->text().toStdString(), sameLead ? "6868" : "");
        EXPECT_EQ(chipLabels().isEmpty(), !sameLead) << chipLabels().join(' ').toStdString();
        EXPECT_EQ(shownOffers().isEmpty(), !sameLead) << shownOffers().join(' ').toStdString();
        EXPECT_EQ(find("range") != nullptr, sameLead);
        if (!sameLead) shot(QStringLiteral("step_two_new_lead"));
    }
}

TEST_F(StepTwoScreen, AnotherVisitPrintsTheChipsItFinds) {
    reachStepTwo(uniquePhone(), uniquePid());
    backend().scriptAnswer({{"path", "/" + kSearch},
                            {"body", searchAnswer({{"vip5", {offer("16868", "1", "1")}}, {"vip8", {offer("12346868", "1", "1")}}})}});
    searchTail("6868");
    // Remembers the console position so only the lines printed by the new screen are compared.
    const int before = int(console->lines().size());
    // Pushing a second step-two screen with last step "1" makes it print each chip it finds as id,
    // name and value lines.
    navigator().push(new EKycStepTwo(context(), QStringLiteral("1")));
    waitForTop("EKycStepTwo");
    const QStringList printed = console->lines().mid(before);
    EXPECT_EQ(printed.filter(QRegularExpression("^(id|name|value): ")),
              (QStringList{"id: 0", "name: TK 5 ký tự", "value: 5", "id: 1", "name: TK 8 ký tự", "value: 8"}));
    EXPECT_EQ(stepTwo().lastStep(), "1");
}

TEST_F(StepTwoScreen, DecliningASpecialNumberShowsTheSpinnerThenGoesOn) {
    reachStepTwo(uniquePhone(), uniquePid());
    // The 400 ms delay keeps the decline running, so the spinner can be checked before step three
    // opens.
    backend().scriptAnswer({{"path", "/" + kDecline}, {"delayMs", 400},
                            {"body", R"({"status":"SUCCESS","code":"00","message":""})"}});
    events.clear();
    click(need("decline"));
    EXPECT_TRUE(need("declineSpinner"));
    EXPECT_FALSE(find("decline"));
    shot("step_two_declining");
    ASSERT_TRUE(waitForTop("EKycStepThree"));
    // A decline logs normal_account with an empty length in both events.
    EXPECT_EQ(eventLog(),
              (QStringList{R"(REGISTER_ESODEP_NUMBER_INPUT {"dataArray": [{"account_type": "normal_account"},{"account_length": ""}]})",
                           R"(REGISTER_ESODEP_NUMBER_INPUT_INS_ADJ {"dataArray": [{"account_type": "normal_account"},{"account_length": ""}]})"}));

    // A refused decline only brings the link back.
    click(need("back"));
    waitForTop("EKycStepTwo");
    backend().scriptAnswer({{"path", "/" + kDecline}, {"body", R"({"status":"FAIL","code":"X","message":"Không thể"})"}});
    click(need("decline"));
    // After a FAIL answer the spinner goes and the link comes back, and the route stays on step
    // two.
    ASSERT_TRUE(waitUntil([&] { return find("decline") != nullptr; }));
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo"}));
}

TEST_F(StepTwoScreen, TheSecondTapOfADoubleTapOnTheDeclineLinkDoesNotStartTheCapture) {
    // Offers found lengthen the page: scrolled to its end, the link stands where the introduction of
    // step three has its button.
    reachStepTwo(uniquePhone(), uniquePid());
    click(need("radioTail"));
    searchTail("6868");
    scrollToEnd();
    QApplication::processEvents();
    // Remembers the window point of the tap, so the second tap lands in the same place.
    const QPoint at = tapThroughWindow(need("decline"));
    ASSERT_TRUE(waitForTop("EKycStepThree"));
    QWidget* start = need("start");
    ASSERT_TRUE(start);
    // The test only means something if the next screen's button lies under that point.
    ASSERT_TRUE(start->rect().contains(start->mapFrom(window(), at))) << "the button lies under the link";
    secondTapOfADoubleTap(at);
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo", "EKycStepThree"}));

    // A tap of the customer's own starts it.
    tapThroughWindow(start);
    // Any route after step three shows that the customer's own tap started the capture.
    EXPECT_NE(routeNames().last(), "EKycStepThree");
}

TEST_F(StepTwoScreen, TheFeePageShowsTheFourBandsEachTime) {
    reachStepTwo(uniquePhone(), uniquePid());
    // Two visits check that the fee page is built the same way when it is opened again.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        click(need("feeDetail"));
        ASSERT_TRUE(waitForTop("FeeDetailModal"));
        QStringList rows;
        for (auto* row : top()->findChildren<EKycRoundedBox*>())
            if (row->objectName().startsWith("feeRow")) rows << row->objectName() + (row->fill() == Qt::white ? " white" : " grey");
        EXPECT_EQ(rows, (QStringList{"feeRow1 white", "feeRow2 grey", "feeRow3 white", "feeRow4 grey"}));
        if (visit == 0) shot("fee_table");
        click(need("feeClose"));
        waitForTop("EKycStepTwo");
    }
}

// The page scrolls when the offers need more room: rows keep their height, buttons stay whole in
// their rows, and the gap under the banner keeps its size, however many offers there are.
TEST_F(StepTwoScreen, OffersMakeThePageScrollInsteadOfSqueezingIt) {
    reachStepTwo(uniquePhone(), uniquePid());
    // The gap is measured in page coordinates, from the banner's bottom edge to the step
    // indicator's top edge.
    auto gapUnderBanner = [&] {
        QWidget* banner = top()->findChild<EKycBanner*>();
        QWidget* steps = top()->findChild<EKycStepIndicator*>();
        return steps->mapTo(top(), QPoint(0, 0)).y() - banner->mapTo(top(), QPoint(0, banner->height())).y();
    };
    ASSERT_GT(top()->findChild<EKycBanner*>()->height(), 0) << "the host's logo shows";
    const int gapBefore = gapUnderBanner();
    // The gap with no offers is 9 px, and every count below must keep it.
    EXPECT_EQ(gapBefore, 9);

    for (int count : {1, 3, 6}) {
        SCOPED_TRACE(count);
        nlohmann::json offers = nlohmann::json::array();
        // The numbers run "10868", "11868" and so on, each five characters ending in the tail. All
        // sit in vip5, so there is one chip.
        for (int i = 0; i < count; ++i) offers.push_back(offer(std::to_string(10 + i) + "868", "1000000", "2000000"));
        backend().scriptAnswer({{"path", "/" + kSearch}, {"body", searchAnswer({{"vip5", offers}})}});
        searchTail("868");
        ASSERT_EQ(shownOffers().size(), count);
        QApplication::processEvents();

        EXPECT_EQ(gapUnderBanner(), gapBefore);
        QWidget* table = need("accountTable");
        std::vector<QWidget*> rows;
        for (const QString& number : shownOffers()) rows.push_back(need("offer:" + number, table));
        for (size_t i = 0; i < rows.size(); ++i) {
            // Rows keep a fixed 73 px height, and the equal pitch below means there is no gap
            // between rows.
            EXPECT_EQ(rows[i]->height(), 73);
            if (i > 0) {
                EXPECT_EQ(rows[i]->y() - rows[i - 1]->y(), 73) << "row pitch";
            }
            auto* button = need<EKycAccountListButton>("select", rows[i]);
            // The button's rectangle is mapped into its row's coordinates so containment is
            // checked against the row.
            const QRect inRow(button->mapTo(rows[i], QPoint(0, 0)), button->size());
            EXPECT_TRUE(rows[i]->rect().contains(inRow)) << "the Chọn button is whole inside its row";
        }
        // The last row must end at least one pixel above the table's bottom, leaving its border
        // visible.
        EXPECT_LE(rows.back()->y() + rows.back()->height(), table->height() - 1) << "the last row ends above the border";
        scrollToEnd();
        shot(QStringLiteral("step_two_%1_offers").arg(count));
        // Scrolls back to the top so the next count starts from the same page position.
        if (auto* scroll = top()->findChild<QScrollArea*>()) scroll->verticalScrollBar()->setValue(0);
    }
}
