/*
 * Google Test cases that build each eKYC widget on a white test page, lay it out, then check it by
 * sampling pixels from a grab of its window, by reading its named children or accessors, and by
 * sending mouse and key events. SetUp fixes the brand colour before every test, so pixel checks
 * can compare against kBrand. Every test calls showLaidOut before reading any geometry or pixel,
 * because sizes only settle once the page's layout has been activated and events processed.
 * darkestPixel and anyPixelNear scan a window grab restricted to one widget's area.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

#include "WidgetTestUtil.h"
#include "components/EKycButtonAction.h"
#include "components/EKycButtonActionNoBg.h"
#include "components/EKycDashedSeperator.h"
#include "components/EKycFonts.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycLabelInfo.h"
#include "components/EKycLabelInfoCMND.h"
#include "components/EKycMediumText.h"
#include "components/EKycRadio.h"
#include "components/EKycStepIndicator.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"
#include "platform/RootWindow.h"
#include "support/TestSupport.h"

using namespace ekyc;
using test::near;
using test::shownColor;

namespace {

// Must stay equal to the hex string passed in SetUp; the colour checks compare painted pixels with
// this value.
const QColor kBrand(0x15, 0x65, 0xC0);

class WidgetsTest : public ::testing::Test {
protected:
    // Runs before each test, so a test that changes the brand colour does not carry it into the
    // next one.
    void SetUp() override {
        test::setBrandColour(QStringLiteral("#1565C0"));
    }
};

// The darkest pixel of a widget as painted: the full-coverage colour of its text.
QColor darkestPixel(QWidget* widget) {
    // The whole window is grabbed so the widget is seen as actually painted over the page
    // background; the widget's rectangle is then mapped into window coordinates.
    const QImage image = widget->window()->grab().toImage();
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    // Starting from white means a widget with nothing darker than white returns white; only
    // lightness is compared, so among equally light pixels the first one scanned (top row,
    // leftmost) is kept.
    QColor darkest = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < darkest.lightness()) darkest = c;
        }
    return darkest;
}

// `area` is given in the widget's own coordinates and shifted into window coordinates; the scan
// stops at the first pixel within `tolerance`, and an empty area returns false.
bool anyPixelNear(QWidget* widget, const QRect& area, const QColor& color, int tolerance) {
    const QImage image = widget->window()->grab().toImage();
    const QRect shown = area.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) return true;
    return false;
}

}  // namespace

// ---- EKycStepIndicator

TEST_F(WidgetsTest, StepIndicatorColoursMarksUpToTheStepAndPicksTheTitle) {
    // Inactive circles are checked against `grey` and inactive connectors against `greyLine`;
    // active marks and connectors must both show kBrand.
    const QColor grey(0xD0, 0xD0, 0xD0), greyLine(0xA7, 0xAD, 0xB2);
    // Steps 0 and 6 lie outside 1 to 5 and are expected to have empty titles; step 6 still colours
    // every mark, since each mark is active when step >= mark.
    const struct {
        int step;
        const char* title;
    } cases[] = {{0, ""}, {1, "Bước 1: Thông tin cơ bản"}, {3, "Bước 3: Chụp CMND/ CCCD và quay video"},
                 {5, "Thành công"}, {6, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(EKycStepIndicator::titleFor(c.step), QString::fromUtf8(c.title));
        test::Page page;
        // With no margins the indicator spans the full 390 px, so the centred row position below
        // depends only on its width.
        page.column->setContentsMargins(0, 0, 0, 0);
        auto* indicator = page.add(new EKycStepIndicator(c.step, [] {}));
        page.showLaidOut();
        // The marks' row is taken as 303 px wide and centred: at width 390, rowLeft is (390 - 303)
        // / 2 = 43.
        const int rowLeft = (indicator->width() - 303) / 2;
        for (int mark = 1; mark <= 5; ++mark) {
            SCOPED_TRACE(mark);
            const bool active = c.step >= mark;
            // Marks sit 68 px apart; at width 390 mark 3 starts at 43 + 136 = 179 and is sampled
            // at x 183, y 11.
            const int circleLeft = rowLeft + (mark - 1) * 68;
            EXPECT_TRUE(near(shownColor(indicator, {circleLeft + 4, 11}), active ? kBrand : grey));
            if (mark > 1) {
                // The connector to a mark is sampled 23 px left of that mark's circle at y 10; for
                // mark 2 at width 390 that is x 111 - 23 = 88.
                EXPECT_TRUE(near(shownColor(indicator, {circleLeft - 9 - 14, 10}), active ? kBrand : greyLine));
            }
        }
        const QRect titleArea(0, 47, indicator->width(), indicator->height() - 47);
        // The title area starts at y 47; brand-coloured pixels must appear there exactly when the
        // expected title is non-empty.
        EXPECT_EQ(anyPixelNear(indicator, titleArea, kBrand, 10), *c.title != '\0');
    }
}

// The arrow's geometry has y -2 inside its parent, so its top 2 px lie above that parent and are
// clipped; the parent itself sits at y 47.
TEST_F(WidgetsTest, StepIndicatorBackArrowSitsClippedAboveTheTitleAndCallsOnBack) {
    int backs = 0;
    test::Page page;
    auto* indicator = page.add(new EKycStepIndicator(2, [&] { ++backs; }));
    page.showLaidOut();
    auto* back = indicator->findChild<AssetImage*>("back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->geometry(), QRect(16, -2, 24, 24));
    EXPECT_EQ(back->parentWidget()->y(), 22 + 25);
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(backs, 1);
    // A click on the marks' row, at y 11 in the middle, must not call onBack, so the count stays
    // at one.
    QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(indicator->width() / 2, 11));
    EXPECT_EQ(backs, 1);  // the marks are not a button
}

// ---- EKycButtonAction / EKycButtonActionNoBg

TEST_F(WidgetsTest, PrimaryButtonCallsOnlyWhenEnabledAndIdle) {
    // fromRgba reads ARGB, so the disabled fill is light grey at alpha 0x4C blended over white:
    // 196 × 0.298 + 255 × 0.702 ≈ 237 per channel.
    const QColor disabled = test::overWhite(QColor::fromRgba(0x4CC4C4C4));
    // Only the enabled, idle case presses; loading keeps the brand fill yet blocks presses, and
    // disabled switches the fill whatever the loading flag.
    const struct {
        bool enabled, loading;
        int presses;
        QColor background;
    } cases[] = {{true, false, 1, kBrand}, {false, false, 0, disabled}, {true, true, 0, kBrand}, {false, true, 0, disabled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " loading " << c.loading);
        int presses = 0;
        test::Page page;
        auto* button = page.add(new EKycButtonAction(QStringLiteral("Tiếp tục"), c.enabled, c.loading, [&] { ++presses; }));
        page.showLaidOut();
        EXPECT_GE(button->height(), 48);
        EXPECT_TRUE(near(shownColor(button, {6, button->height() / 2}), c.background));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(presses, c.presses);
        // A 22 × 22 square at the button's centre must show the spinner grey exactly when loading.
        const QRect middle(button->width() / 2 - 11, button->height() / 2 - 11, 22, 22);
        EXPECT_EQ(anyPixelNear(button, middle, QColor(0x93, 0x93, 0x93), 12), c.loading) << "spinner";
    }
}

// The brand colour changes after the button is shown; the fresh grab repaints, so the new red
// proves the colour is read when painting, not when constructed.
TEST_F(WidgetsTest, PrimaryButtonFollowsTheBrandColourAtPaintTime) {
    test::Page page;
    auto* button = page.add(new EKycButtonAction(QStringLiteral("Bắt đầu"), true, false, [] {}));
    page.showLaidOut();
    test::setBrandColour(QStringLiteral("#E10700"));
    EXPECT_TRUE(near(shownColor(button, {6, button->height() / 2}), QColor(0xE1, 0x07, 0x00)));
}

// Two clicks and one Space key after focusing must each call back, three in all; the border is
// sampled at x 0 and the white inside at x 6.
TEST_F(WidgetsTest, SecondaryButtonCallsOnEveryPressAndDrawsItsGreyBorder) {
    int presses = 0;
    test::Page page;
    auto* button = page.add(new EKycButtonActionNoBg(QStringLiteral("Quay lại"), [&] { ++presses; }));
    page.showLaidOut();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(presses, 3);
    const int middle = button->height() / 2;
    EXPECT_TRUE(near(shownColor(button, {0, middle}), QColor(0xC4, 0xC4, 0xC4), 12));
    EXPECT_TRUE(near(shownColor(button, {6, middle}), Qt::white));
    EXPECT_TRUE(near(darkestPixel(button), QColor(0xC4, 0xC4, 0xC4), 12)) << "the label is the border grey";
}

// ---- EKycDropDownButton

namespace {
// Ids 10 to 40 differ from positions 0 to 3, so a test can tell a reported id from an index.
std::vector<EKycDropDownButtonModel> lengths() {
    return {{10, "3 - 6 số", "3_6"}, {20, "7 - 9 số", "7_9"}, {30, "10 - 12 số", "10_12"}, {40, "13 - 15 số", "13_15"}};
}
}  // namespace

// The 250 px spacing and 500 px minimum height leave room above the field so the menu can open
// over it instead of being pushed down.
TEST_F(WidgetsTest, DropdownShowsTheSelectedItemAndReportsTheChosenItemsId) {
    std::vector<std::optional<int>> changes;
    test::Page page;
    page.setMinimumHeight(500);
    page.column->addSpacing(250);
    auto* dropdown = page.add(new EKycDropDownButton(lengths(), 2, [&](std::optional<int> id) { changes.push_back(id); }));
    page.column->addStretch();
    page.showLaidOut();
    EXPECT_EQ(dropdown->height(), 48);
    EXPECT_EQ(dropdown->shownLabel(), QStringLiteral("10 - 12 số"));
    EXPECT_TRUE(near(shownColor(dropdown, {8, 24}), QColor(0xE7, 0xE6, 0xE6)));

    QTest::mouseClick(dropdown, Qt::LeftButton);
    QWidget* menu = dropdown->menu();
    ASSERT_NE(menu, nullptr);
    // The chosen row opens over the field.
    EXPECT_EQ(menu->geometry().top() + 8 + 2 * 48, dropdown->mapToGlobal(QPoint(0, 0)).y());
    // y 8 + 24 is the middle of row 0, whose id is 10.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(40, 8 + 24));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], 10);  // the item's id, not its position
    // A choice closes the menu, and the shown label stays on index 2 because the widget only
    // reports and never changes its own selection.
    EXPECT_EQ(dropdown->menu(), nullptr);
    EXPECT_EQ(dropdown->shownLabel(), QStringLiteral("10 - 12 số")) << "keeps no selection of its own";
}

// Space opens the menu and Escape closes it without reporting anything.
TEST_F(WidgetsTest, DropdownMenuWorksFromTheKeyboardAndEscapeChoosesNothing) {
    std::vector<std::optional<int>> changes;
    test::Page page;
    auto* dropdown = page.add(new EKycDropDownButton(lengths(), 0, [&](std::optional<int> id) { changes.push_back(id); }));
    page.showLaidOut();
    dropdown->setFocus();
    QTest::keyClick(dropdown, Qt::Key_Space);
    ASSERT_NE(dropdown->menu(), nullptr);
    QTest::keyClick(dropdown->menu(), Qt::Key_Escape);
    EXPECT_EQ(dropdown->menu(), nullptr);
    EXPECT_TRUE(changes.empty());

    // openMenu opens directly; from selected index 0, Down then Return picks index 1, whose id is
    // 20.
    dropdown->openMenu();
    QTest::keyClick(dropdown->menu(), Qt::Key_Down);
    QTest::keyClick(dropdown->menu(), Qt::Key_Return);
    EXPECT_EQ(changes, std::vector<std::optional<int>>{20});
}

// Index 9 is past the four items, so the field shows an empty label; a dropdown with no items
// opens no menu on click.
TEST_F(WidgetsTest, DropdownOutsideItsRangeShowsAnEmptyField) {
    test::Page page;
    auto* dropdown = page.add(new EKycDropDownButton(lengths(), 9, [](std::optional<int>) {}));
    auto* empty = page.add(new EKycDropDownButton({}, 0, [](std::optional<int>) {}));
    page.showLaidOut();
    EXPECT_EQ(dropdown->shownLabel(), QString());
    QTest::mouseClick(empty, Qt::LeftButton);
    EXPECT_EQ(empty->menu(), nullptr);
}

// Long labels show whole, in the closed field and in the open list: each wraps within the screen width
// less 82, its row or field grows to hold its lines with 8 px of room above and below them, and a tab
// reads as a word space. The items and what a choice reports stay as given.
TEST_F(WidgetsTest, DropdownShowsLongLabelsWholeOnSeveralLines) {
    // Item 3 holds a tab, and item 5 is long enough to need at least three lines at this width.
    const std::vector<EKycDropDownButtonModel> purposes = {
        {0, QStringLiteral("Các mục đích khác phục vụ đời sống"), "OTHER"},
        {1, QStringLiteral("Nhận lương"), "SALARY"},
        {2, QStringLiteral("Thanh toán, chuyển tiền, kinh doanh trong nước"), "NATIONAL_PAYMENT"},
        {3, QStringLiteral("Thanh toán, chuyển tiền, kinh doanh\tquốc tế"), "INTERNATIONAL_PAYMENT"},
        {4, QStringLiteral("Quản lý dòng tiền"), "CASH_FLOW"},
        {5,
         QStringLiteral("Thanh toán hóa đơn, chuyển tiền và kinh doanh trong nước cũng như quốc tế của cá nhân, "
                        "hộ gia đình và hộ kinh doanh"),
         "HOUSEHOLD_BUSINESS"},
    };
    // The expected text of each label once its lines are joined with spaces; the tab of item 3
    // reads as a space.
    const QStringList readable = {"Các mục đích khác phục vụ đời sống", "Nhận lương",
                                  "Thanh toán, chuyển tiền, kinh doanh trong nước",
                                  "Thanh toán, chuyển tiền, kinh doanh quốc tế", "Quản lý dòng tiền",
                                  purposes[5].label};
    const QFontMetrics metrics(EKycFonts::font(EKycFonts::kMedium, 14));
    // The 390 px page width less 82 gives 308 px for a label's lines.
    const int labelWidth = 390 - 82;
    const int padding = 8;  // above and below a label's lines
    const QColor fill(0xE7, 0xE6, 0xE6);
    // The label's ink in `area` of `image`: all of it at least half the padding away from the area's top
    // and bottom (none cut off or pressed against an edge), and all of its lines drawn.
    const auto expectInkHeld = [&](const QImage& image, const QColor& background, const QRect& area, int lines) {
        // `first` and `last` are offsets from the area's top of the first and last rows holding
        // ink, found by checking one-pixel-high strips.
        int first = -1, last = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (test::inkedRows(image, background, QRect(area.left(), y, area.width(), 1)) > 0) {
                if (first < 0) first = y - area.top();
                last = y - area.top();
            }
        ASSERT_GE(first, 0) << "the label is drawn";
        // Half the padding is 4 px: ink closer than that to either edge counts as cut off or
        // pressed against it.
        EXPECT_GE(first, padding / 2) << "ink rises to the top edge of a box " << area.height() << " high";
        EXPECT_LE(last, area.height() - 1 - padding / 2) << "ink reaches the bottom edge of a box " << area.height()
                                                           << " high";
        // n lines span at least n - 1 line spacings from the first ink row to the last.
        EXPECT_GE(last - first, (lines - 1) * metrics.lineSpacing()) << "every line is drawn";
        if (lines > 1) {
            EXPECT_GT(test::inkedRows(image, background, area), metrics.height() + 4) << "more than one line is drawn";
        }
    };
    std::vector<std::optional<int>> changes;
    test::Page page;
    page.setMinimumHeight(600);
    page.column->addSpacing(200);
    auto* dropdown = page.add(new EKycDropDownButton(purposes, 2, [&](std::optional<int> id) { changes.push_back(id); }));
    // A text below the field lets the test check that the page moves it down as the field grows.
    auto* below = page.add(new EKycMediumText(QStringLiteral("Tiếp tục")));
    page.column->addStretch();
    page.showLaidOut();

    // The closed field holds the chosen label's lines and their padding, growing and shrinking as the
    // choice changes; the page makes room.
    const struct {
        int selected;
        int lines;  // at least
    } fields[] = {{2, 2}, {5, 3}, {3, 1}};
    for (const auto& c : fields) {
        SCOPED_TRACE(readable[c.selected].toStdString());
        dropdown->setSelectedIndex(c.selected);
        // Lets the layout react to the new label before heights are read.
        QApplication::processEvents();
        const QStringList shown = dropdown->shownLines();
        // Joining the shown lines with spaces must give back the readable text, so lines break
        // only at spaces and the tab reads as one.
        EXPECT_EQ(shown.join(' ').toStdString(), readable[c.selected].toStdString());
        EXPECT_GE(shown.size(), c.lines);
        for (const QString& line : shown) EXPECT_LE(metrics.horizontalAdvance(line), labelWidth) << line.toStdString();
        if (shown.size() == 1) {
            EXPECT_EQ(dropdown->height(), 48);
        } else {
            // A multi-line field holds its lines plus 8 px above and below: 3 lines need at least
            // 3 × lineSpacing + 16.
            EXPECT_GE(dropdown->height(), int(shown.size()) * metrics.lineSpacing() + 2 * padding);
        }
        EXPECT_LE(dropdown->geometry().bottom(), below->geometry().top());
        const QImage field = dropdown->grab().toImage();
        expectInkHeld(field, fill, QRect(16, 0, labelWidth, field.height()), int(shown.size()));
        // Saves a screenshot of the whole page, named by the number of lines shown.
        test::saveScreenshot(&page, QStringLiteral("dropdown_long_labels_closed_%1_lines").arg(shown.size()));
    }
    // Only the display turns the tab into a space; the item's own label keeps it.
    EXPECT_TRUE(dropdown->items()[3].label.contains('\t')) << "the text itself stays";

    // The open list: every row holds its whole label and its padding, rows follow each other without
    // overlapping.
    dropdown->setSelectedIndex(2);
    dropdown->openMenu();
    QWidget* menu = dropdown->menu();
    ASSERT_TRUE(menu);
    QApplication::processEvents();
    // One grab of the menu serves every row, since itemRect gives rows in the menu's coordinates.
    const QImage list = menu->grab().toImage();
    for (int i = 0; i < int(purposes.size()); ++i) {
        SCOPED_TRACE(i);
        const QStringList lines = dropdown->itemLines(i);
        EXPECT_EQ(lines.join(' ').toStdString(), readable[i].toStdString());
        const QRect row = dropdown->itemRect(i);
        EXPECT_GE(row.height(), 48);
        if (lines.size() > 1) {
            EXPECT_GE(row.height(), int(lines.size()) * metrics.lineSpacing() + 2 * padding);
        }
        if (i > 0) {
            // Each row starts one pixel below the previous row's bottom, so rows neither overlap
            // nor leave gaps.
            EXPECT_EQ(row.top(), dropdown->itemRect(i - 1).bottom() + 1);
        }
        expectInkHeld(list, Qt::white, QRect(16, row.top(), labelWidth, row.height()), int(lines.size()));
    }
    EXPECT_GE(dropdown->itemLines(2).size(), 2);
    EXPECT_GE(dropdown->itemLines(5).size(), 3);
    // The menu ends 8 px below its last row, matching the 8 px above the first.
    EXPECT_EQ(menu->height(), dropdown->itemRect(5).bottom() + 1 + 8);
    test::saveScreenshot(menu, QStringLiteral("dropdown_long_labels_open"));
    // A tap in the lower half of a tall row chooses that row.
    const QRect domestic = dropdown->itemRect(2);
    // 4 px above the bottom of row 2 lies in its lower half, which must still choose that row and
    // report id 2.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(40, domestic.bottom() - 4));
    EXPECT_EQ(changes, std::vector<std::optional<int>>{2});
}

// ---- EKycRadio

TEST_F(WidgetsTest, RadioShowsItsStateAndTheWholeRowTaps) {
    // Both starting states run the same checks, and the state is then flipped in place.
    for (bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        int taps = 0;
        test::Page page;
        auto* radio = page.add(new EKycRadio(checked, QStringLiteral("Số đẹp theo số điện thoại"), [&] { ++taps; }));
        page.showLaidOut();
        auto* image = radio->findChild<AssetImage*>("radioImage");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->name(), checked ? "./assets/images/ic_radio_active.png" : "./assets/images/ic_radio.png");
        EXPECT_EQ(image->size(), QSize(18, 18));
        auto* label = radio->findChild<QWidget*>("label");
        // The label starts after the 18 px image and a 10 px gap.
        EXPECT_EQ(label->x(), 18 + 10);

        // Clicks on the label and on the image both count as taps on the row.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, label->height() / 2));
        QTest::mouseClick(image, Qt::LeftButton);
        EXPECT_EQ(taps, 2);
        // Pressed on the row but released away from it: no tap.
        QTest::mousePress(radio, Qt::LeftButton, {}, QPoint(5, 5));
        // Releasing 40 px below the row after pressing on it must not tap.
        QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(5, radio->height() + 40));
        EXPECT_EQ(taps, 2);

        // The state follows its holder in place: one image, at the same spot.
        radio->setChecked(!checked);
        QApplication::processEvents();
        const auto images = radio->findChildren<AssetImage*>("radioImage");
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0]->name(), checked ? "./assets/images/ic_radio.png" : "./assets/images/ic_radio_active.png");
        EXPECT_EQ(images[0]->geometry().topLeft().x(), 0);
        EXPECT_EQ(images[0]->size(), QSize(18, 18));
    }
}

// ---- EKycDashedSeperator

TEST_F(WidgetsTest, DashedSeparatorDrawsOneDashPerTenPixelsFromEndToEnd) {
    const QColor dash(0xDF, 0xE2, 0xE3);
    const struct {
        int width, dashes;
    } cases[] = {{9, 0}, {10, 1}, {57, 5}, {100, 10}, {358, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        test::Page page(c.width);
        // With no margins the line starts at page x 0, so page pixels can be read at the line's
        // own x positions.
        page.column->setContentsMargins(0, 0, 0, 0);
        auto* line = page.add(new EKycDashedSeperator);
        page.showLaidOut();
        ASSERT_EQ(line->width(), c.width);
        EXPECT_EQ(line->height(), 1);
        const QImage image = page.grab().toImage();
        const int y = line->y();
        int runs = 0, first = -1, last = -1;
        bool inDash = false;
        // Counts runs of dash-coloured pixels along the line's row and records where the first and
        // last dash pixels fall.
        for (int x = 0; x < c.width; ++x) {
            const bool on = near(image.pixelColor(x, y), dash, 3);
            if (on && !inDash) ++runs;
            if (on) {
                last = x;
                if (first < 0) first = x;
            }
            inDash = on;
        }
        EXPECT_EQ(runs, c.dashes);
        if (c.dashes > 0) {
            EXPECT_EQ(first, 0);
            // Several dashes reach the last pixel; a single dash ends at x 4, so width 10 shows
            // pixels 0 to 4 only.
            EXPECT_EQ(last, c.dashes > 1 ? c.width - 1 : 4);
        }
    }
}

// ---- EKycLabelInfo, EKycLabelInfoCMND, EKycMediumText

TEST_F(WidgetsTest, LabelInfoStacksGreyLabelOverColouredValue) {
    test::Page page;
    // AlignLeft gives the widget its own width rather than the full 358 px content width, which
    // the last check relies on.
    auto* info = page.add(new EKycLabelInfo(QStringLiteral("Họ và tên"), QStringLiteral("<b>NGUYỄN VĂN A</b>"),
                                            QColor(0x2B, 0x34, 0x3D)),
                          Qt::AlignLeft);
    page.showLaidOut();
    auto* label = info->findChild<QLabel*>("label");
    auto* value = info->findChild<QLabel*>("value");
    EXPECT_EQ(value->y() - (label->y() + label->height()), 8);
    EXPECT_TRUE(near(darkestPixel(label), QColor(0xA7, 0xAD, 0xB2), 12));
    EXPECT_TRUE(near(darkestPixel(value), QColor(0x2B, 0x34, 0x3D), 12));
    // The bold tags must stay visible text, since the value label uses plain text format.
    EXPECT_EQ(value->text(), QStringLiteral("<b>NGUYỄN VĂN A</b>"));  // shown as typed, never as markup
    EXPECT_EQ(value->textFormat(), Qt::PlainText);
    EXPECT_LT(info->width(), page.width() - 32) << "as wide as its widest line";
}

// RootWindow's stage sizes this widget from the 390 px window width, less 96 gives 294.
TEST_F(WidgetsTest, LabelInfoCMNDTakesScreenWidthMinus96AndWrapsLongPlaces) {
    RootWindow root;
    root.resize(390, 844);
    auto* holder = new QWidget(root.stage());
    auto* column = new QVBoxLayout(holder);
    const QString place = QStringLiteral("Cục Cảnh sát quản lý hành chính về trật tự xã hội, Bộ Công an");
    auto* info = new EKycLabelInfoCMND(QStringLiteral("Nơi cấp"), place, QColor(0x2B, 0x34, 0x3D));
    column->addWidget(info);
    root.show();
    holder->show();
    holder->adjustSize();
    QApplication::processEvents();
    EXPECT_EQ(info->width(), 390 - 96);
    auto* value = info->findChild<QLabel*>("value");
    // A value taller than twice a line height, minus 2 px, shows the place wrapped onto several
    // lines.
    EXPECT_GT(value->height(), 2 * QFontMetrics(value->font()).height() - 2) << "wraps onto several lines";
}

TEST_F(WidgetsTest, TextKeepsRoomForCapitalsWithStackedMarks) {
    // The marks of Ễ and Ồ rise above the font's ascent: the label must not cut them off.
    const QString capitals = QStringLiteral("NGUYỄN HỒNG");
    test::Page page;
    auto* text = page.add(new EKycText(capitals, EKycFonts::font(EKycFonts::kMedium, 14), Qt::black), Qt::AlignLeft);
    auto* info = page.add(new EKycLabelInfo(QStringLiteral("Họ và tên"), capitals, Qt::black), Qt::AlignLeft);
    page.showLaidOut();
    // The text drawn on a 400 × 120 image with its baseline at y 70 gives the full ink height,
    // against which both widgets' grabs are compared.
    const int whole = test::inkedRowsUnclipped(capitals, text->font(), Qt::white);
    EXPECT_EQ(test::inkedRows(text->grab().toImage(), Qt::white), whole);
    EXPECT_EQ(test::inkedRows(info->findChild<QLabel*>("value")->grab().toImage(), Qt::white), whole);
}

TEST_F(WidgetsTest, MediumTextUsesItsFamilyWithFallbackAndGreyColour) {
    test::Page page;
    auto* text = page.add(new EKycMediumText(QStringLiteral("Chụp mặt trước CMND/ CCCD"), 16, QFont::Bold,
                                             QFont::StyleItalic, Qt::AlignCenter));
    page.showLaidOut();
    const QFont font = text->font();
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().first(), QStringLiteral("svn_gilroy_medium"));
    // The family is requested first, yet the resolved family is EKycFonts::kStandIn because the
    // requested one is not installed.
    EXPECT_EQ(QFontInfo(font).family(), EKycFonts::kStandIn) << "falls back when the family is absent";
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(text->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Grey text is checked by its darkest pixel, the colour of fully covered glyph pixels.
    EXPECT_TRUE(near(darkestPixel(text), QColor(0x6D, 0x76, 0x7E), 12));
}
