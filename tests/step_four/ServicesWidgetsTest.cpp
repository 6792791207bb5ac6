// The services screen's own widgets on a phone-sized window, driven with mouse events: the branch
// chooser on a small tree of branches, and the card pickers with pictures from a local server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>

#include "LocalImageServer.h"
#include "WidgetTestUtil.h"
#include "components/EKycMediumText.h"
#include "helpers/app_config.h"
#include "platform/NetworkImage.h"
#include "platform/Navigator.h"
#include "platform/RootWindow.h"
#include "step_four/components/DetailKorvelZuv.h"
#include "step_four/components/choose_address/EKycAddressFields.h"
#include "step_four/components/choose_address/EKycSearchableList.h"
#include "step_four/components/choose_branch/EKycChooseBranch.h"
#include "step_four/components/multiple_cards/EKycCardOffer.h"
#include "step_four/components/multiple_cards/EKycMultipleCards.h"
#include "step_four/components/single_card/EKycSingleCard.h"
#include "support/SearchableListProbe.h"
#include "support/TestSupport.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

BranchInfos branch(const char* code, const char* name, const char* address) {
    BranchInfos b;
    b.branchCode = code;
    b.branchName = name;
    b.branchAddress = address;
    return b;
}

DistrictsInfos district(const char* code, const char* name, std::vector<BranchInfos> branches) {
    DistrictsInfos d;
    d.districtCode = code;
    d.districtName = name;
    d.branchInfos = std::move(branches);
    return d;
}

// Two provinces with their districts' branches; the provinces' own lists carry the addresses. The
// Hoàn Kiếm desk KV0199 is in its district's list only.
std::vector<ProvinceInfos> branchTree() {
    const BranchInfos baDinh = branch("KV0101", "Chi nhánh Ba Đình", "Số 25 Liễu Giai, Quận Ba Đình, Hà Nội");
    const BranchInfos head = branch("KV0001", "Hội sở chính", "Số 8 Lê Thái Tổ, Quận Hoàn Kiếm, Hà Nội");
    const BranchInfos hoanKiem = branch("KV0102", "Chi nhánh Hoàn Kiếm", "Số 36 Hàng Bài, Quận Hoàn Kiếm, Hà Nội");
    const BranchInfos desk = branch("KV0199", "Quầy Hồ Gươm", "");
    const BranchInfos haiChau = branch("KV4801", "Chi nhánh Đà Nẵng", "Số 90 Nguyễn Văn Linh, Quận Hải Châu, Đà Nẵng");
    ProvinceInfos hanoi;
    hanoi.provinceCode = "01";
    hanoi.provinceName = "Thành phố Hà Nội";
    // The Hoàn Kiếm district's branch order is head, hoanKiem, desk. The tests pick by row, so row
    // 1 is KV0102 and row 2 is KV0199.
    hanoi.districtsInfos = {district("001", "Quận Ba Đình", {baDinh}), district("002", "Quận Hoàn Kiếm", {head, hoanKiem, desk})};
    // The province's own list leaves out the desk KV0199, although the Hoàn Kiếm district lists
    // it. So the province list is shorter than the district's, and the tests expect an empty
    // address for KV0199.
    hanoi.branchInfos = {baDinh, head, hoanKiem};
    ProvinceInfos danang;
    danang.provinceCode = "48";
    danang.provinceName = "Thành phố Đà Nẵng";
    danang.districtsInfos = {district("492", "Quận Hải Châu", {haiChau})};
    danang.branchInfos = {haiChau};
    return {hanoi, danang};
}

// Gives each test a shown, active window at the default phone size before it starts, so mouse
// clicks reach the widgets. The `ASSERT_TRUE` in `SetUp` stops the test if the window never
// becomes active.
class ServicesWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::setBrandColour(QStringLiteral("#00A651"));
        window.resize(RootWindow::kDefaultSize);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // A page holding `widget`, pushed on the window's navigator.
    template <class W>
    W* show(W* widget, int margins = 16) {
        // The page goes onto the window's navigator, so each call adds one route. `margins` sets
        // only the left and right margins; the card tests pass 0 so a row spans the full width.
        // The stretch keeps the widget at the top at its natural height. `processEvents` lays the
        // page out before the caller measures or clicks.
        auto* page = new Page;
        page->column->setContentsMargins(margins, 16, margins, 16);
        page->add(widget);
        page->column->addStretch(1);
        window.navigator().push(page);
        QApplication::processEvents();
        return widget;
    }
    RootWindow window;
};

class BranchChooserTest : public ServicesWidgetsTest {
protected:
    EKycChooseBranch* chooser(const QString& p, const QString& d, const QString& b) {
        // Every callback appends a tagged string to `heard`, so a test can compare the whole order
        // of reports at once. A branch report joins code, name and address with "|", for example
        // "branch:KV0199|Quầy Hồ Gươm|".
        auto* c = show(new EKycChooseBranch(window.navigator(), {
            [this](const EKycSearchableListModel& m) { heard << "province:" + m.code; },
            [this](const EKycSearchableListModel& m) { heard << "district:" + m.code; },
            [this](const EKycSearchableListModel& m, const QString& address, const QString& name) {
                heard << "branch:" + m.code + "|" + name + "|" + address;
            },
        }));
        // Restores the stored codes into the chooser; the first test expects this to fire none of
        // the callbacks.
        c->setBranch(branchTree(), p, d, b);
        return c;
    }
    static QStringList labels(EKycChooseBranch* c) {
        // Returns the labels in the order province, district, branch, matching the `labels` lists
        // in the test cases.
        return {c->provinceBox()->label(), c->districtBox()->label(), c->branchBox()->label()};
    }
    EKycSearchableList* open(EKycAddressBox* box) { return openListOf(window.navigator(), box); }
    void pick(EKycSearchableList* list, int row) { pickRow(window.navigator(), list, row); }
    // Leaves a list page by clicking its child named "back", as a user would. `processEvents` lets
    // the pop finish before the next assertion.
    void goBack(EKycSearchableList* list) {
        QTest::mouseClick(list->findChild<QWidget*>("back"), Qt::LeftButton);
        QApplication::processEvents();
    }
    QStringList heard;
};

TEST_F(BranchChooserTest, ShowsTheStoredBranchWithTheAddressOfTheProvincesList) {
    const QString none = EKycChooseBranch::kUnchosen;
    const struct {
        const char* what;
        QString province, district, branch;
        QStringList labels;
        QString address;
    } cases[] = {
        {"all stored", "01", "002", "KV0102", {"Thành phố Hà Nội", "Quận Hoàn Kiếm", "Chi nhánh Hoàn Kiếm"},
         "Số 36 Hàng Bài, Quận Hoàn Kiếm, Hà Nội"},
        {"a branch missing from the province's list", "01", "002", "KV0199", {"Thành phố Hà Nội", "Quận Hoàn Kiếm", none}, ""},
        {"nothing stored", "", "", "", {none, none, none}, ""},
        // The stored district and branch are found wherever they are, even under an unknown province.
        {"an unknown province", "99", "492", "KV4801", {none, "Quận Hải Châu", "Chi nhánh Đà Nẵng"},
         "Số 90 Nguyễn Văn Linh, Quận Hải Châu, Đà Nẵng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case pushes a fresh chooser page onto the same navigator, so pages build up across
        // the loop.
        EKycChooseBranch* chosen = chooser(c.province, c.district, c.branch);
        EXPECT_EQ(labels(chosen), c.labels);
        EXPECT_EQ(chosen->branchAddress(), c.address);
        // The address line is expected to be visible exactly when the address is non-empty, so a
        // branch without an address hides it.
        EXPECT_EQ(chosen->findChild<QWidget*>("branchAddress")->isVisible(), !c.address.isEmpty());
        if (c.province == "01" && c.branch == "KV0102") saveScreenshot(&window, "step_four_branch_stored");
    }
    EXPECT_TRUE(heard.isEmpty()) << "showing what is stored reports nothing";
    // Four routes means one page per case; a list page opened while restoring would add a fifth.
    EXPECT_EQ(window.navigator().routes().size(), 4u) << "no list page opened";
}

TEST_F(BranchChooserTest, AProvinceOffersAllItsBranchesAndADistrictNarrowsThem) {
    EKycChooseBranch* c = chooser("", "", "");
    // With no province chosen, the district box still opens a list page, but it offers no codes.
    // That page therefore has to be closed through the top route before going on.
    EXPECT_TRUE(offered(open(c->districtBox())).isEmpty()) << "no district before a province";
    goBack(qobject_cast<EKycSearchableList*>(window.navigator().topRoute()->content()));

    auto* provinces = open(c->provinceBox());
    EXPECT_EQ(offered(provinces), (QStringList{"01", "48"}));
    saveScreenshot(&window, "step_four_branch_level_province");
    pick(provinces, 0);
    auto* branches = open(c->branchBox());
    // With only a province chosen, the branch list is the province's own list: three branches,
    // without the desk.
    EXPECT_EQ(offered(branches), (QStringList{"KV0101", "KV0001", "KV0102"}));
    goBack(branches);
    EXPECT_EQ(labels(c), (QStringList{"Thành phố Hà Nội", EKycChooseBranch::kUnchosen, EKycChooseBranch::kUnchosen}))
        << "going back changes nothing";

    auto* districts = open(c->districtBox());
    EXPECT_EQ(offered(districts), (QStringList{"001", "002"}));
    saveScreenshot(&window, "step_four_branch_level_district");
    // Row 1 is district "002", Hoàn Kiếm. Its own list then offers all three of its branches,
    // including the desk.
    pick(districts, 1);
    branches = open(c->branchBox());
    EXPECT_EQ(offered(branches), (QStringList{"KV0001", "KV0102", "KV0199"}));
    saveScreenshot(&window, "step_four_branch_level_branch");
    pick(branches, 1);
    EXPECT_EQ(labels(c), (QStringList{"Thành phố Hà Nội", "Quận Hoàn Kiếm", "Chi nhánh Hoàn Kiếm"}));
    EXPECT_TRUE(c->findChild<QWidget*>("branchAddress")->isVisible());
    saveScreenshot(&window, "step_four_branch_chosen");

    // A desk missing from the province's list has no address to show.
    pick(open(c->branchBox()), 2);
    EXPECT_EQ(c->branchAddress(), "");
    EXPECT_FALSE(c->findChild<QWidget*>("branchAddress")->isVisible());

    // The same province again starts the district and branch over.
    pick(open(c->provinceBox()), 0);
    EXPECT_EQ(labels(c), (QStringList{"Thành phố Hà Nội", EKycChooseBranch::kUnchosen, EKycChooseBranch::kUnchosen}));
    EXPECT_EQ(heard, (QStringList{"province:01", "district:002",
                                  "branch:KV0102|Chi nhánh Hoàn Kiếm|Số 36 Hàng Bài, Quận Hoàn Kiếm, Hà Nội",
                                  "branch:KV0199|Quầy Hồ Gươm|", "province:01"}));

    // Switching the error on shows the fixed message under the chooser; switching it off hides it
    // again.
    c->setErrorBranch(true);
    EXPECT_TRUE(c->isErrorShown());
    EXPECT_EQ(c->findChild<QLabel*>("branchError")->text(), "Vui lòng nhập trường này");
    saveScreenshot(&window, "step_four_branch_error");
    c->setErrorBranch(false);
    EXPECT_FALSE(c->isErrorShown());
}

class CardPickerTest : public ServicesWidgetsTest {
protected:
    void SetUp() override {
        ServicesWidgetsTest::SetUp();
        // A height of 1200 keeps both offers fully on screen, so the tap inside a row lands
        // without scrolling.
        window.resize(RootWindow::kDefaultSize.width(), 1200);  // two whole offers, unscrolled
        for (const char* name : {"visa%20classic.png", "napas.png"})
            server.serve(kImages + name, {200, "image/png", LocalImageServer::png({640, 404}, QColor(0xC8, 0x10, 0x2E))});
        baseUrl = server.url("/").toString();
    }
    static inline const QString kImages = QStringLiteral("/user-api/lead-auth/public/api/card/images?fileName=");
    // Builds two offers; `withBlocks` gives each one two description blocks. Each block is a list
    // of lines followed by its heading, such as "Ưu đãi nổi bật" with two lines and "Phí thường
    // niên" with one.
    static std::vector<EKycCardModel> offers(bool withBlocks = true) {
        std::vector<EKycCard> cards(2);
        cards[0].cardType = "VISA_DEBIT_CLASSIC";
        cards[0].title = "Thẻ ghi nợ quốc tế Korvel Visa Classic";
        cards[0].urlImg = "visa classic.png";
        cards[1].cardType = "NAPAS_DEBIT";
        cards[1].title = "Thẻ ghi nợ nội địa Korvel Napas";
        cards[1].urlImg = "napas.png";
        if (withBlocks)
            for (EKycCard& card : cards)
                card.descriptionNew = {{{"Hoàn tiền 0,3% cho mọi giao dịch chi tiêu", "Miễn phí rút tiền tại ATM"}, "Ưu đãi nổi bật"},
                                       {{"Miễn phí năm đầu tiên"}, "Phí thường niên"}};
        return EKycCardModel::fromCards(cards);
    }
    static bool picturesLoaded(QWidget* root) {
        // An empty list returns false, so a wait cannot pass before the pictures exist. Once they
        // exist, every picture must report that it has loaded.
        const auto pictures = root->findChildren<NetworkImage*>();
        return !pictures.isEmpty() && std::all_of(pictures.begin(), pictures.end(), [](NetworkImage* p) { return p->isLoaded(); });
    }
    LocalImageServer server;
    QString baseUrl;
};

TEST_F(CardPickerTest, TheRadioFollowsTheStoredTypeAndATapReportsTheOffer) {
    std::vector<std::pair<QString, int>> heard;
    auto* picker = show(new EKycMultipleCards(offers(), baseUrl, [&](const EKycCardModel& card, int index) {
        heard.emplace_back(card.cardType, index);
    }), 0);
    // -1 means no offer is selected; a new picker starts that way.
    EXPECT_EQ(picker->selectedIndex(), -1);
    picker->selectCardType("NAPAS_DEBIT");
    EXPECT_EQ(picker->selectedIndex(), 1);
    EXPECT_TRUE(picker->rows()[1]->isChecked());
    EXPECT_FALSE(picker->rows()[0]->isChecked());
    // A type that no offer has clears the selection back to -1 instead of keeping NAPAS_DEBIT.
    picker->selectCardType("VISA_DEBIT_GOLD");
    EXPECT_EQ(picker->selectedIndex(), -1) << "a type no offer has";

    // A tap on the offer's frame, away from its radio, picks it.
    QWidget* row = picker->rows()[0];
    // The tap is at half the width and 30 px above the row's bottom, on the frame and away from
    // the radio.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() - 30));
    EXPECT_EQ(picker->selectedIndex(), 0);
    EXPECT_TRUE(picker->rows()[0]->isChecked());
    // Only the tap is reported: the two `selectCardType` calls before it added nothing to `heard`.
    EXPECT_EQ(heard, (std::vector<std::pair<QString, int>>{{"VISA_DEBIT_CLASSIC", 0}}));

    ASSERT_TRUE(waitUntil([&] { return picturesLoaded(picker); }));
    // One hit per file shows each picture was fetched once, and that the blank went out encoded.
    EXPECT_EQ(server.hits(kImages + "visa%20classic.png"), 1) << "the name's blank is percent-encoded";
    EXPECT_EQ(server.hits(kImages + "napas.png"), 1);
    // The loaded picture is laid out 158 wide, as high as its aspect asks.
    const NetworkImage* picture = picker->rows()[0]->findChild<NetworkImage*>();
    // The height is 158 × 404 / 640 = 99.74, rounded to 100. The test waits because the height
    // changes only after the picture loads and the layout updates.
    EXPECT_TRUE(waitUntil([&] { return picture->height() == qRound(158.0 * 404 / 640); })) << picture->height();
    EXPECT_EQ(picture->width(), EKycCardPicture::kWidth);
    saveScreenshot(&window, "step_four_cards_multiple");
}

TEST_F(CardPickerTest, AnOfferWithoutDescriptionShowsOnlyItsPicture) {
    auto* picker = show(new EKycMultipleCards(offers(false), baseUrl, {}), 0);
    // The labels are read only after the pictures load and events are processed, so any labels
    // added late would also be counted.
    ASSERT_TRUE(waitUntil([&] { return picturesLoaded(picker); }));
    QApplication::processEvents();
    QStringList texts;
    for (QLabel* label : picker->findChildren<QLabel*>()) texts << label->text();
    // Exactly the two titles appear, in child order, so an offer without blocks shows no headings
    // and no description lines.
    EXPECT_EQ(texts, (QStringList{"Thẻ ghi nợ quốc tế Korvel Visa Classic", "Thẻ ghi nợ nội địa Korvel Napas"}));
}

TEST_F(CardPickerTest, TheSingleOfferShowsItsPictureNameAndFirstDescription) {
    const std::vector<EKycCardModel> cards = offers();
    // The single card gets the first offer's name, its picture address built by `cardImageUrl`,
    // and the full list of offers.
    auto* single = show(new EKycSingleCard(cards[0].cardName, cardImageUrl(baseUrl, cards[0].cardImage), cards), 0);
    ASSERT_TRUE(waitUntil([&] { return picturesLoaded(single); }));
    QStringList texts;
    for (QLabel* label : single->findChildren<QLabel*>()) texts << label->text();
    // The check looks for the first offer's title, the first block's heading, and the second
    // block's only line.
    EXPECT_TRUE(texts.contains("Thẻ ghi nợ quốc tế Korvel Visa Classic"));
    EXPECT_TRUE(texts.contains("Ưu đãi nổi bật"));
    EXPECT_TRUE(texts.contains("Miễn phí năm đầu tiên"));
    saveScreenshot(&window, "step_four_cards_single");
}

TEST(CardImageAddress, TheImageNameIsPercentEncoded) {
    const struct {
        QString name;
        QString address;
    } cases[] = {
        {"visa_classic.png", "http://127.0.0.1:8080/user-api/lead-auth/public/api/card/images?fileName=visa_classic.png"},
        {"thẻ visa & co.png",
         "http://127.0.0.1:8080/user-api/lead-auth/public/api/card/images?fileName=th%E1%BA%BB%20visa%20%26%20co.png"},
        {"a/b?c=d#e", "http://127.0.0.1:8080/user-api/lead-auth/public/api/card/images?fileName=a%2Fb%3Fc%3Dd%23e"},
    };
    // `cardImageUrl` puts the name after "fileName=" and encodes it fully. "ẻ" becomes its UTF-8
    // bytes %E1%BA%BB, a blank becomes %20 and "&" becomes %26. "/", "?", "=" and "#" are encoded
    // too, so the whole name stays one query value.
    for (const auto& c : cases)
        EXPECT_EQ(cardImageUrl("http://127.0.0.1:8080/", c.name).toString(QUrl::FullyEncoded), c.address) << c.name.toStdString();
}

TEST_F(ServicesWidgetsTest, ThePackagePanelListsTheLimitsAndWhatIsFree) {
    auto* panel = show(new DetailKorvelZuv);
    QStringList texts;
    for (QLabel* label : panel->findChildren<QLabel*>()) texts << label->text();
    // The panel has eight labels: the title first and the free-OTP line last.
    EXPECT_EQ(texts.size(), 8);
    EXPECT_EQ(texts.front(), "Gói dịch vụ Korvel ZUV");
    EXPECT_EQ(texts.back(), "Miễn phí nhận OTP và Biến động số dư qua ứng dụng Korvel ZUV");
    // Every line gets the height its wrapping asks for.
    for (QLabel* label : panel->findChildren<QLabel*>())
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    saveScreenshot(&window, "step_four_package_panel");
}

}  // namespace
