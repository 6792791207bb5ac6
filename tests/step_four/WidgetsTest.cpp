// Step four's own widgets on a phone-sized window: the choice boxes, the titles, the searchable
// list page and the address chooser, driven with mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>

#include "WidgetTestUtil.h"
#include "components/EKycTextInput.h"
#include "helpers/app_config.h"
#include "platform/Navigator.h"
#include "platform/RootWindow.h"
#include "step_four/components/EKycDetailButton.h"
#include "step_four/components/EKycStepFourTitleContentWithDot.h"
#include "step_four/components/EKycStepFourTitleWithIcon.h"
#include "step_four/components/checked_buttons/EKycCheckedButton.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/components/choose_address/EKycChooseAddress.h"
#include "step_four/components/choose_address/EKycChooseAddressLoading.h"
#include "step_four/components/choose_address/EKycSearchableList.h"
#include "support/SearchableListProbe.h"
#include "support/TestSupport.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// Checks step four's widgets by sampled pixel colours, geometry, child object names and callback
// records. StepFourWidgetsTest sets the brand colour that kBrand mirrors before every test.
// ListPageTest adds a real window whose navigator pushes list pages as full-screen dialog routes
// over a base page. ChooserTest builds on it: it puts an address chooser over the tree() data and
// records its five callbacks in focusLost, typed and chosen. Screenshots are saved along the way.
const QColor kBrand(0x00, 0xA6, 0x51);

class StepFourWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must match kBrand, since pixel checks compare against that colour.
        test::setBrandColour(QStringLiteral("#00A651"));
    }
};

// The tag, not the name, is what the tapped button's model reports.
std::vector<EKycCheckedButtonModel> yesNo() { return {{0, "Có", "true"}, {1, "Không", "false"}}; }

TEST_F(StepFourWidgetsTest, CheckedButtonsStand20ApartAndFollowTheTap) {
    Page page;
    std::vector<EKycCheckedButtonModel> heard;
    // -1 selects no box, which the loop below confirms.
    auto* row = page.add(new EKycCheckedButtons(yesNo(), [&](const EKycCheckedButtonModel& m) { heard.push_back(m); }, -1));
    page.showLaidOut();
    const auto& buttons = row->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    for (auto* b : buttons) EXPECT_FALSE(b->isChecked());
    // A gap of 20 after the first box only: its border stands 20 before the next box.
    const QColor grey(0xDF, 0xE6, 0xE8);
    // Last column of the first box's border; the gap lies inside the box's own width, e.g. at 180
    // wide with a gap of 20 the border is at x 159.
    const int firstRight = buttons[0]->width() - 1 - EKycCheckedButton::kGapAfter;
    EXPECT_TRUE(near(shownColor(buttons[0], {firstRight, 24}), grey));
    // Ten pixels into the gap must be clear, e.g. x 169 in that example.
    EXPECT_TRUE(near(shownColor(buttons[0], {firstRight + 10, 24}), Qt::white));
    // The boxes touch: the gap is not layout spacing.
    EXPECT_EQ(buttons[1]->x(), buttons[0]->x() + buttons[0]->width());
    // The last box carries no gap, so its border is its last column.
    EXPECT_TRUE(near(shownColor(buttons[1], {buttons[1]->width() - 1, 24}), grey));
    EXPECT_EQ(buttons[0]->height(), 48);
    // Unchecked: a grey border on a clear box.
    EXPECT_TRUE(near(shownColor(buttons[1], {buttons[1]->width() / 2, 0}), grey));

    // One click both checks this box, unchecks the other and reports once.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].index, 1);
    EXPECT_EQ(heard[0].tag, "false");
    EXPECT_TRUE(near(shownColor(buttons[1], {buttons[1]->width() / 2, 0}), kBrand));
    saveScreenshot(&page, "step_four_checked_buttons");

    // The caller's value wins.
    row->setSelectedIndex(0);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    // An index outside the list unchecks everything rather than keeping the last choice.
    row->setSelectedIndex(5);
    EXPECT_FALSE(buttons[0]->isChecked() || buttons[1]->isChecked());
    // nlohmann::json objects keep their keys sorted, so this order follows the key names.
    EXPECT_EQ(heard[0].toJson().dump(), R"({"index":1,"name":"Không","tag":"false"})");
}

TEST_F(StepFourWidgetsTest, TitlesShowTheirBulletMarkAndRemarkOnlyWhenAsked) {
    Page page;
    auto* plain = page.add(new EKycStepFourTitleContentWithDot("Số tài khoản:", "0912345678"));
    auto* noDot = page.add(new EKycStepFourTitleContentWithDot("Tên in trên thẻ:", "NGUYEN VAN AN", false, true));
    auto* required = page.add(new EKycStepFourTitleContentWithDot("Email đăng ký dịch vụ", "", true));
    auto* house = page.add(new EKycStepFourTitleWithHouse("Lựa chọn chi nhánh thuận tiện giao dịch", ""));
    auto* houseRemark = page.add(new EKycStepFourTitleWithHouse("Lựa chọn địa chỉ nhận thẻ", " (Miễn phí vận chuyển)"));
    page.showLaidOut();

    EXPECT_TRUE(plain->findChild<QWidget*>("dot"));
    EXPECT_FALSE(noDot->findChild<QWidget*>("dot"));
    // With no dot, the title label starts at x 0.
    EXPECT_EQ(noDot->findChild<QWidget*>("line")->x(), 0) << "the title opens the row";
    // The required mark is appended as " (*) " and drawn in #f44336 markup, as the next line
    // checks.
    EXPECT_EQ(required->plainText(), "Email đăng ký dịch vụ (*) ");
    EXPECT_TRUE(required->findChild<QLabel*>("line")->text().contains("#f44336"));
    EXPECT_FALSE(plain->findChild<QLabel*>("line")->text().contains("(*)"));
    // An empty remark creates no remark child.
    EXPECT_FALSE(house->findChild<QWidget*>("remark"));
    EXPECT_TRUE(houseRemark->findChild<QWidget*>("remark"));

    int presses = 0;
    auto* detail = page.add(new EKycDetailButton("Chi tiết", [&] { ++presses; }), Qt::AlignLeft);
    page.showLaidOut();
    EXPECT_EQ(detail->size(), QSize(63, 29));
    QTest::mouseClick(detail, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    // x 31 is near the middle of the 63-wide button's top edge.
    EXPECT_TRUE(near(shownColor(detail, {31, 0}), kBrand)) << "a brand border";

    // A value from the back end is shown as text, never as markup.
    plain->setContent("<b>1</b>");
    EXPECT_TRUE(plain->findChild<QLabel*>("line")->text().contains("&lt;b&gt;1&lt;/b&gt;"));
    saveScreenshot(&page, "step_four_titles");
}

// A small tree: two provinces with two districts of two wards each.
std::vector<ProvinceInfos> tree() {
    // Ward codes are unique per district, e.g. 00001 lies only under 001, so the chooser tests can
    // give codes that do not belong together.
    auto ward = [](const char* code, const char* name) {
        WardsInfos w;
        w.wardCode = code;
        w.wardName = name;
        return w;
    };
    auto district = [](const char* code, const char* name, std::vector<WardsInfos> wards) {
        DistrictsInfos d;
        d.districtCode = code;
        d.districtName = name;
        d.wardsInfos = std::move(wards);
        return d;
    };
    ProvinceInfos hanoi;
    hanoi.provinceCode = "01";
    hanoi.provinceName = "Thành phố Hà Nội";
    hanoi.districtsInfos = {district("001", "Quận Ba Đình", {ward("00001", "Phường Phúc Xá"), ward("00004", "Phường Trúc Bạch")}),
                            district("002", "Quận Hoàn Kiếm", {ward("00037", "Phường Phúc Tân"), ward("00040", "Phường Đồng Xuân")})};
    ProvinceInfos danang;
    danang.provinceCode = "48";
    danang.provinceName = "Thành phố Đà Nẵng";
    danang.districtsInfos = {district("492", "Quận Hải Châu", {ward("20194", "Phường Thanh Bình"), ward("20197", "Phường Thạch Thang")}),
                             district("494", "Quận Sơn Trà", {ward("20245", "Phường Thọ Quang"), ward("20248", "Phường Nại Hiên Đông")})};
    return {hanoi, danang};
}

class ListPageTest : public StepFourWidgetsTest {
protected:
    void SetUp() override {
        StepFourWidgetsTest::SetUp();
        // Phone-sized, with a base page, so routes().size() of 1 means every list page has closed.
        window.resize(RootWindow::kDefaultSize);
        window.navigator().push(new Page);
        window.show();
        window.activateWindow();
        // Mouse and key events go astray until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    EKycSearchableList* openList(std::vector<EKycSearchableListModel> items) {
        auto* list = new EKycSearchableList(window.navigator(), std::move(items));
        // A QPointer, so a closed route that is deleted reads as null.
        route = window.navigator().push(list, RouteOptions::fullscreenDialogPage());
        QApplication::processEvents();
        return list;
    }
    QStringList shownNames(EKycSearchableList* list) {
        QStringList names;
        for (const auto& item : list->filteredItems()) names << item.name;
        return names;
    }
    RootWindow window;
    QPointer<Route> route;
};

TEST_F(ListPageTest, SearchFindsNamesWithOrWithoutDiacriticsByCodeAndInAnyCase) {
    auto* list = openList({{"01", "Thành phố Hà Nội"}, {"79", "Thành phố Hồ Chí Minh"}, {"66", "Tỉnh Đắk Lắk"},
                           {"35", "Tỉnh Hà Nam"}, {"48", "Thành phố Đà Nẵng"}});
    EXPECT_EQ(shownNames(list).size(), 5);
    saveScreenshot(&window, "step_four_list_page");
    const struct {
        QString query;
        bool typedWithMarks;
        QStringList shown;
    } cases[] = {
        {"ha noi", false, {"Thành phố Hà Nội"}},
        {"HA N", false, {"Thành phố Hà Nội", "Tỉnh Hà Nam"}},
        {"Hà N", true, {"Thành phố Hà Nội", "Tỉnh Hà Nam"}},
        {"hà", true, {"Thành phố Hà Nội", "Thành phố Hồ Chí Minh", "Tỉnh Hà Nam", "Thành phố Đà Nẵng"}},  // in "Thành"
        {"đà nẵng", true, {"Thành phố Đà Nẵng"}},
        {"dak", false, {"Tỉnh Đắk Lắk"}},
        {"7", false, {"Thành phố Hồ Chí Minh"}},
        {"hà noi", true, {}},  // marks on part of the query only: neither key holds it
        {"", false, {"Thành phố Hà Nội", "Thành phố Hồ Chí Minh", "Tỉnh Đắk Lắk", "Tỉnh Hà Nam", "Thành phố Đà Nẵng"}},
    };
    EKycTextInput* field = list->searchField();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // Clears the field before each case: focus, select all, then backspace.
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Queries with diacritics are committed through commit(); plain ones are typed key by key.
        if (c.typedWithMarks) commit(field, c.query);
        else QTest::keyClicks(field, c.query);
        EXPECT_EQ(shownNames(list), c.shown);
        // The view's model must agree with the list's own filtered items.
        EXPECT_EQ(list->list()->model()->rowCount(), c.shown.size());
    }
    QTest::keyClicks(field, "ha");
    QApplication::processEvents();  // the list lays its rows out on the next turn of the loop
    saveScreenshot(&window, "step_four_list_page_search");
}

TEST_F(ListPageTest, ATapReturnsTheEntryAndGoingBackReturnsNothing) {
    auto* list = openList({{"01", "Thành phố Hà Nội"}, {"48", "Thành phố Đà Nẵng"}});
    tapRow(list->list(), 1);
    // The tap closed the list, leaving only the base page.
    ASSERT_FALSE(route && route->isOpen());
    ASSERT_EQ(window.navigator().routes().size(), 1u);

    QVariant result;
    auto* again = openList({{"01", "Thành phố Hà Nội"}});
    // route now refers to the second list, as openList reassigned it.
    QObject::connect(route, &Route::completed, [&](const QVariant& r) { result = r; });
    QTest::mouseClick(again->findChild<QWidget*>("back"), Qt::LeftButton);
    QApplication::processEvents();
    // Going back completes with an invalid QVariant, meaning no entry.
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(window.navigator().routes().size(), 1u);
}

class ChooserTest : public ListPageTest {
protected:
    // Each call pushes a new page holding a new chooser; the callbacks, in order, report focus
    // lost, typed text and the three choices.
    EKycChooseAddress* chooser(const QString& p, const QString& d, const QString& w) {
        auto* page = new Page;
        auto* c = page->add(new EKycChooseAddress(window.navigator(), {
            [this] { ++focusLost; },
            [this](const QString& t) { typed << t; },
            [this](const EKycSearchableListModel& m) { chosen << "province:" + m.code; },
            [this](const EKycSearchableListModel& m) { chosen << "district:" + m.code; },
            [this](const EKycSearchableListModel& m) { chosen << "ward:" + m.code; },
        }));
        // The stretch keeps the chooser at the top of its page.
        page->column->addStretch(1);
        // setAddress reports nothing through the callbacks: chosen stays empty through the first
        // test.
        c->setAddress(tree(), p, d, w);
        window.navigator().push(page);
        QApplication::processEvents();
        return c;
    }
    QStringList labels(EKycChooseAddress* c) {
        return {c->provinceBox()->label(), c->districtBox()->label(), c->wardBox()->label()};
    }
    EKycSearchableList* open(EKycAddressBox* box) { return openListOf(window.navigator(), box); }
    void pick(EKycSearchableList* list, int row) { pickRow(window.navigator(), list, row); }

    int focusLost = 0;
    QStringList typed, chosen;
};

TEST_F(ChooserTest, ShowsTheGivenCodesThatBelongTogether) {
    const QString none = EKycChooseAddress::kUnchosen;
    EXPECT_EQ(labels(chooser("01", "002", "00040")),
              (QStringList{"Thành phố Hà Nội", "Quận Hoàn Kiếm", "Phường Đồng Xuân"}));
    // The ward is dropped, but the province and district that match are kept.
    EXPECT_EQ(labels(chooser("01", "002", "00001")), (QStringList{"Thành phố Hà Nội", "Quận Hoàn Kiếm", none}))
        << "a ward of another district";
    // An unknown province clears all three, even though 002 and 00040 exist under 01.
    EXPECT_EQ(labels(chooser("99", "002", "00040")), (QStringList{none, none, none}));
    auto* empty = chooser("", "", "");
    EXPECT_EQ(labels(empty), (QStringList{none, none, none}));
    saveScreenshot(&window, "step_four_chooser_empty");
    auto* districts = open(empty->districtBox());
    EXPECT_TRUE(offered(districts).isEmpty()) << "no districts before a province";
    QTest::mouseClick(districts->findChild<QWidget*>("back"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(ChooserTest, ANewProvinceClearsDistrictAndWardAndOffersItsOwnDistricts) {
    auto* c = chooser("01", "002", "00040");
    auto* districts = open(c->districtBox());
    EXPECT_EQ(offered(districts), (QStringList{"001", "002"}));
    QTest::mouseClick(districts->findChild<QWidget*>("back"), Qt::LeftButton);
    QApplication::processEvents();

    // The same province again keeps what was chosen under it.
    pick(open(c->provinceBox()), 0);
    EXPECT_EQ(labels(c), (QStringList{"Thành phố Hà Nội", "Quận Hoàn Kiếm", "Phường Đồng Xuân"}));

    pick(open(c->provinceBox()), 1);
    EXPECT_EQ(labels(c), (QStringList{"Thành phố Đà Nẵng", EKycChooseAddress::kUnchosen, EKycChooseAddress::kUnchosen}));
    EXPECT_EQ(c->selectedDistrictCode(), "");
    EXPECT_EQ(c->selectedWardCode(), "");
    EXPECT_TRUE(offered(open(c->wardBox())).isEmpty()) << "no ward of the old district";
    // The ward list opened above is still the top route and is closed here.
    QTest::mouseClick(qobject_cast<EKycSearchableList*>(window.navigator().topRoute()->content())->findChild<QWidget*>("back"),
                      Qt::LeftButton);
    QApplication::processEvents();

    auto* newDistricts = open(c->districtBox());
    EXPECT_EQ(offered(newDistricts), (QStringList{"492", "494"}));
    pick(newDistricts, 1);
    pick(open(c->wardBox()), 0);
    EXPECT_EQ(labels(c), (QStringList{"Thành phố Đà Nẵng", "Quận Sơn Trà", "Phường Thọ Quang"}));
    // A new district clears the ward.
    pick(open(c->districtBox()), 0);
    EXPECT_EQ(c->wardBox()->label(), EKycChooseAddress::kUnchosen);
    // Only picks made on list pages are recorded, in the order they were made.
    EXPECT_EQ(chosen, (QStringList{"province:01", "province:48", "district:494", "ward:20245", "district:492"}));
}

TEST_F(ChooserTest, TheDetailLineReportsTypingAndFocusAndFollowsTheParentUnlessComposing) {
    auto* c = chooser("01", "001", "00001");
    // Four lines, 0 to 3, one flag each.
    c->setErrors(true, false, true, true);
    EXPECT_TRUE(c->isErrorShown(0));
    EXPECT_FALSE(c->isErrorShown(1));
    EXPECT_TRUE(c->isErrorShown(2));
    EXPECT_TRUE(c->isErrorShown(3));
    // A box showing its error and one without keep the same height.
    EXPECT_EQ(c->districtBox()->height(), c->wardBox()->height());
    saveScreenshot(&window, "step_four_chooser_errors");

    EKycTextInput* detail = c->detailField();
    QTest::mouseClick(detail, Qt::LeftButton);
    commit(detail, "Số 5 ngõ 12");
    EXPECT_EQ(typed, (QStringList{"Số 5 ngõ 12"}));

    // Preedit text with no attributes puts the field into composing.
    QInputMethodEvent composing("Láng", {});
    QApplication::sendEvent(detail, &composing);
    // Ignored while composing, so the customer's text is not overwritten.
    c->setDetailAddress("Số 7");
    EXPECT_EQ(detail->text(), "Số 5 ngõ 12") << "never under the customer's hands";
    QInputMethodEvent done;
    done.setCommitString(" Láng");
    QApplication::sendEvent(detail, &done);
    // Applied once composing ends, even though the field still has focus.
    c->setDetailAddress("Số 5 ngõ 12 Láng");
    EXPECT_EQ(detail->text(), "Số 5 ngõ 12 Láng");

    detail->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(focusLost, 1);
    c->setDetailAddress("Số 7");
    EXPECT_EQ(detail->text(), "Số 7");
    // Two commits were reported; setDetailAddress added none.
    EXPECT_EQ(typed.size(), 2) << "the parent's text is not a change by the customer";
}

TEST_F(ChooserTest, TheLoadingLookIsInert) {
    auto* page = new Page;
    auto* loading = page->add(new EKycChooseAddressLoading);
    window.navigator().push(page);
    QApplication::processEvents();
    // Tapping a loading box opens no list: routes stay at the base page plus this one.
    for (EKycAddressBox* box : {loading->provinceBox(), loading->districtBox(), loading->wardBox()}) {
        EXPECT_EQ(box->label(), "Đang tải ...");
        QTest::mouseClick(box, Qt::LeftButton);
    }
    EXPECT_EQ(loading->detailField()->placeholderText(), "Đang tải...");
    EXPECT_EQ(window.navigator().routes().size(), 2u);
    for (int line = 0; line < 4; ++line) EXPECT_FALSE(loading->isErrorShown(line));
    saveScreenshot(&window, "step_four_chooser_loading");
}

}  // namespace
