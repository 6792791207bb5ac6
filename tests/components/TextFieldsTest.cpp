/*
 * Tests EKycEditText and EKycEditTextPhoneNumber through real key clicks, input-method commits,
 * mouse clicks and grabbed pixels. The fields are checked by which of the lines named "title",
 * "subTitle", "error" and "remaining" are visible, by the input's border and fill colour, and by
 * what their callbacks receive. Focus tests need an active window and a second input to move the
 * focus to, which FocusPage supplies. The rest covers length limits, keyboard hints, marks on
 * capitals that must not be clipped, and the phone field's digit counter.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "WidgetTestUtil.h"
#include "components/EKycEditText.h"
#include "components/EKycEditTextPhoneNumber.h"
#include "support/TestSupport.h"

using namespace ekyc;
using test::commit;
using test::near;
using test::shownColor;

namespace {

// The tests compare against this with a tolerance of 20, since borders are antialiased.
const QColor kRed = test::kErrorRed;

QColor borderColor(EKycTextInput* input) { return test::borderColour(input); }

// Visible line under the field with this object name, or null.
QLabel* shownLine(QWidget* field, const char* name) {
    // A hidden line counts as absent, so tests need not tell "not built" from "hidden" apart.
    auto* line = field->findChild<QLabel*>(name);
    return line && line->isVisible() ? line : nullptr;
}

// A page with the field and a second input to move the focus to.
struct FocusPage {
    // The other input is added first, so the field added later sits below it in the column.
    FocusPage() {
        other = page.add(new QLineEdit);
        other->setObjectName("other");
    }
    void show() {
        page.showLaidOut();
        page.activateWindow();
        // Focus is only given and taken once the window is active, so the focus tests depend on
        // this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    test::Page page;
    QLineEdit* other;
};

}  // namespace

// ---- EKycEditText

TEST(EKycEditText, WithoutTitleTheFieldStartsAtTheTop) {
    // No title and an empty title are treated alike: no title label, and the input at y 0.
    for (const std::optional<QString>& title : {std::optional<QString>(), std::optional<QString>(QString())}) {
        EKycEditText field(QString(), {.title = title});
        field.show();
        EXPECT_EQ(field.findChild<QLabel*>("title"), nullptr);
        EXPECT_EQ(field.input()->y(), 0);
    }
    EKycEditText titled(QString(), {.title = QStringLiteral("Nhập số CMND / CCCD")});
    titled.show();
    auto* title = titled.findChild<QLabel*>("title");
    ASSERT_NE(title, nullptr);
    // With a title, the input starts 8 pixels below the title's bottom.
    EXPECT_EQ(titled.input()->y(), title->height() + 8);
}

TEST(EKycEditText, TypingHidesTheErrorShowsTheHelpLineAndReportsTheWholeText) {
    QStringList calls;
    test::Page page;
    auto* field = page.add(new EKycEditText(QStringLiteral("18"), {.subTitle = QStringLiteral("y"),
                                                                  .errorText = QStringLiteral("x"),
                                                                  .callback = [&](const QString& t) { calls << t; }}));
    page.showLaidOut();
    // Starting with an error, the error line shows instead of the help line and the border is red.
    ASSERT_NE(shownLine(field, "error"), nullptr);
    EXPECT_EQ(shownLine(field, "error")->text(), "x");
    EXPECT_EQ(shownLine(field, "subTitle"), nullptr);
    EXPECT_TRUE(near(borderColor(field->input()), kRed, 20));

    // One key gives the callback the whole text "187", not just the 7, and hides the error for the
    // help line.
    QTest::keyClick(field->input(), Qt::Key_7);
    EXPECT_EQ(calls, QStringList{"187"});
    EXPECT_EQ(shownLine(field, "error"), nullptr);
    ASSERT_NE(shownLine(field, "subTitle"), nullptr);
    EXPECT_EQ(shownLine(field, "subTitle")->text(), "y");
    EXPECT_EQ(field->shownError(), QString());
    EXPECT_TRUE(near(borderColor(field->input()), Qt::white));
}

TEST(EKycEditText, AnEmptyErrorShowsTheHelpLineAndAWhiteBorder) {
    test::Page page;
    auto* field = page.add(new EKycEditText(QString(), {.subTitle = QStringLiteral("Vui lòng nhập số CMND/ CCCD  9 hoặc 12 ký tự"),
                                                        .errorText = QString()}));
    page.showLaidOut();
    EXPECT_EQ(shownLine(field, "error"), nullptr);
    EXPECT_NE(shownLine(field, "subTitle"), nullptr);
    EXPECT_TRUE(near(borderColor(field->input()), Qt::white));
    // The input's fill colour, sampled 8 pixels in at mid-height, clear of the border.
    EXPECT_TRUE(near(shownColor(field->input(), {8, field->input()->height() / 2}), QColor(0xE7, 0xE6, 0xE6)));
}

TEST(EKycEditText, VietnameseTextFromTheInputMethodReachesTheCallback) {
    QStringList calls;
    EKycEditText field(QString(), {.callback = [&](const QString& t) { calls << t; }});
    field.show();
    // Two commits as an input method sends them; each call gets the full text so far.
    commit(field.input(), QStringLiteral("Nguyễn"));
    commit(field.input(), QStringLiteral(" Thị Ánh"));
    EXPECT_EQ(field.text(), QStringLiteral("Nguyễn Thị Ánh"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Nguyễn"), QStringLiteral("Nguyễn Thị Ánh")}));
}

TEST(EKycEditText, ADisabledFieldTakesNoInput) {
    int calls = 0;
    test::Page page;
    auto* field = page.add(new EKycEditText(QStringLiteral("0912345678"),
                                            {.enabled = false, .callback = [&](const QString&) { ++calls; }}));
    page.showLaidOut();
    // Neither typing nor clicking reaches a disabled field, and no callback fires.
    QTest::keyClicks(field->input(), "123");
    QTest::mouseClick(field->input(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("0912345678"));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(field->input()->hasFocus());
    EXPECT_TRUE(near(shownColor(field->input(), {8, field->input()->height() / 2}), QColor(0xE7, 0xE6, 0xE6)));
}

TEST(EKycEditText, LengthIsCappedAtMaxLength) {
    const struct {
        std::optional<int> maxLength;
        int kept;
    } cases[] = {{std::nullopt, 200}, {12, 12}, {35, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        QString last;
        EKycEditTextParams params{.callback = [&](const QString& t) { last = t; }};
        if (c.maxLength) params.maxLength = *c.maxLength;
        EKycEditText field(QString(), params);
        field.show();
        QTest::keyClicks(field.input(), QString(210, QLatin1Char('9')));
        EXPECT_EQ(field.text().size(), c.kept);
        EXPECT_EQ(last, field.text());
        // At the limit, committed text is refused as well as typed keys.
        commit(field.input(), QStringLiteral("ế"));
        EXPECT_EQ(field.text().size(), c.kept) << "a full field refuses committed text too";
    }
}

// The limit is the customer's: a longer text from the holder shows whole and can be edited within its
// own length (what was deleted can be typed back), while what is typed, pasted or composed past that
// room, or past the limit once the holder shows a shorter text, is refused or cut to fit.
TEST(EKycEditText, TheLimitStopsTypingNotAShownText) {
    QString last;
    // The holder's 12-character text passes a limit of 10; the steps below trace how that room is
    // kept.
    EKycEditText field(QStringLiteral("123456789012"), {.maxLength = 10, .callback = [&](const QString& t) { last = t; }});
    field.show();
    EKycTextInput* input = field.input();
    input->setFocus();
    const auto type = [input](const char* keys) { QTest::keyClicks(input, QString::fromLatin1(keys)); };
    const auto erase = [input](int count) {
        for (int i = 0; i < count; ++i) QTest::keyClick(input, Qt::Key_Backspace);
    };
    const QString longAddress = QStringLiteral("một địa chỉ dài hơn giới hạn");
    const struct {
        const char* what;
        std::function<void()> edit;
        QString text;
        bool typed;  // the change is the customer's, reported through the callback
    } steps[] = {
        {"shown whole", [&] { QTest::keyClick(input, Qt::Key_End); }, "123456789012", false},
        {"a character past the shown text is refused", [&] { type("x"); }, "123456789012", false},
        {"shortened", [&] { erase(1); }, "12345678901", true},
        {"what was deleted is typed back", [&] { type("2"); }, "123456789012", true},
        {"and nothing past it", [&] { type("x"); }, "123456789012", true},
        {"three deleted, four typed: the fourth is refused", [&] { erase(3); type("abcd"); }, "123456789abc", true},
        {"a commit cut to what fits, where it goes",
         [&] {
             // After selecting all and typing "ab", the room is still 12, so 10 of the 12
             // committed letters fit between a and b, leaving the cursor at 1 + 10 = 11.
             input->selectAll();
             type("ab");
             input->setCursorPosition(1);
             commit(input, QStringLiteral("ếếếếếếếếếếếế"));
             EXPECT_EQ(input->cursorPosition(), 11);
         },
         QStringLiteral("aếếếếếếếếếếb"), true},
        {"a shorter text from the holder: the limit again", [&] { field.setText("12345"); }, "12345", false},
        {"typed past the limit", [&] { type("abcdefgh"); }, "12345abcde", true},
        {"a longer text from the holder shows whole", [&] { field.setText(longAddress); }, longAddress, false},
        {"its last letter deleted and typed back", [&] { erase(1); type("n"); }, longAddress, true},
        {"and nothing past it", [&] { type("x"); }, longAddress, true},
    };
    // Steps run in order on one field, each starting from the text the last one left.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        EXPECT_EQ(field.text().toStdString(), step.text.toStdString());
        // Only the customer's edits are checked against the callback; holder setText steps are
        // not.
        if (step.typed) {
            EXPECT_EQ(last.toStdString(), step.text.toStdString());
        }
    }
}

TEST(EKycEditText, TheKeyboardTypeBecomesInputHints) {
    EKycEditText numeric(QString(), {.currentTextInputType = EKycKeyboardType::number});
    // The number keyboard type asks for digits only; the default asks for no automatic capitals.
    EXPECT_TRUE(numeric.input()->inputMethodHints() & Qt::ImhDigitsOnly);
    EKycEditText plain(QString(), {});
    EXPECT_FALSE(plain.input()->inputMethodHints() & Qt::ImhDigitsOnly);
    EXPECT_TRUE(plain.input()->inputMethodHints() & Qt::ImhNoAutoUppercase);
}

TEST(EKycEditText, EachLossOfFocusIsReportedOnce) {
    int lost = 0;
    FocusPage focus;
    auto* field = focus.page.add(new EKycEditText(QString(), {.onEditTextLostFocus = [&] { ++lost; }}));
    focus.show();

    // Gaining focus reports nothing; the first loss reports once and a second click elsewhere adds
    // nothing.
    QTest::mouseClick(field->input(), Qt::LeftButton);
    ASSERT_TRUE(field->input()->hasFocus());
    EXPECT_EQ(lost, 0) << "gaining the focus reports nothing";
    QTest::mouseClick(focus.other, Qt::LeftButton);
    EXPECT_EQ(lost, 1);
    QTest::mouseClick(focus.other, Qt::LeftButton);
    EXPECT_EQ(lost, 1);
    // Tab moves the focus away, which is a second loss.
    field->input()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field->input(), Qt::Key_Tab);
    EXPECT_FALSE(field->input()->hasFocus());
    EXPECT_EQ(lost, 2);
}

TEST(EKycEditText, AShownWindowDoesNotFocusItsFirstFieldUnasked) {
    int lost = 0;
    test::Page page;
    auto* field = page.add(new EKycEditText(QString(), {.onEditTextLostFocus = [&] { ++lost; }}));
    auto* other = page.add(new QLineEdit);
    page.showLaidOut();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Showing and activating the window leaves the field unfocused, so clicking elsewhere reports
    // no loss.
    EXPECT_FALSE(field->input()->hasFocus());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(lost, 0);
    QTest::mouseClick(field->input(), Qt::LeftButton);
    EXPECT_TRUE(field->input()->hasFocus());
}

TEST(EKycEditText, TheErrorBorderStaysRedWhileTheFieldHasTheFocus) {
    FocusPage focus;
    auto* field = focus.page.add(new EKycEditText(QString(), {.errorText = QStringLiteral("Số CMND không hợp lệ")}));
    focus.show();
    // The red border stays while focused; clearing the error turns it white and a new error is red
    // at once.
    EXPECT_TRUE(near(borderColor(field->input()), kRed, 20));
    QTest::mouseClick(field->input(), Qt::LeftButton);
    ASSERT_TRUE(field->input()->hasFocus());
    EXPECT_TRUE(near(borderColor(field->input()), kRed, 20));
    EXPECT_NE(shownLine(field, "error"), nullptr) << "focus alone does not clear the error";
    // An error set while the field has the focus shows red at once too.
    field->setErrorText(QString());
    EXPECT_TRUE(near(borderColor(field->input()), Qt::white));
    field->setErrorText(QStringLiteral("Số CMND không đúng định dạng"));
    EXPECT_TRUE(near(borderColor(field->input()), kRed, 20));
}

TEST(EKycEditText, CapitalsWithStackedMarksAreDrawnWhole) {
    const QString capitals = QStringLiteral("ỄỒẪ");
    EKycEditText field(capitals, {});
    field.show();
    const QColor fill(0xE7, 0xE6, 0xE6);
    const QImage shown = field.input()->grab().toImage();
    // Inside the rounded box, away from its border and corners.
    const QRect inside = shown.rect().adjusted(8, 1, -8, -1);
    // The rows carrying ink in the grab must equal those the text needs when drawn unclipped, so
    // marks stacked above capitals are not cut off.
    EXPECT_EQ(test::inkedRows(shown, fill, inside), test::inkedRowsUnclipped(capitals, field.input()->font(), fill));
}

// ---- EKycEditTextPhoneNumber

TEST(EKycEditTextPhoneNumber, CounterFollowsTheDigitsAndTheEleventhIsRefused) {
    QStringList calls;
    test::Page page;
    auto* field = page.add(new EKycEditTextPhoneNumber(QString(), QStringLiteral("0912"),
                                                       [&](const QString& t) { calls << t; }, [] {}));
    page.showLaidOut();
    // The counter shows the digits left of 10: "0912" has 4, so 6 remain.
    auto* counter = shownLine(field, "remaining");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("Còn lại 6/10 số"));

    QTest::keyClick(field->input(), Qt::Key_5);
    EXPECT_EQ(counter->text(), QStringLiteral("Còn lại 5/10 số"));
    EXPECT_EQ(calls.last(), QStringLiteral("09125"));

    QTest::keyClicks(field->input(), "67890");
    EXPECT_EQ(counter->text(), QStringLiteral("Còn lại 0/10 số"));
    EXPECT_EQ(calls.last(), QStringLiteral("0912567890"));
    const qsizetype callsWhenFull = calls.size();
    // The eleventh digit is refused, and the callback is not called for it.
    QTest::keyClick(field->input(), Qt::Key_1);
    EXPECT_EQ(field->text(), QStringLiteral("0912567890"));
    EXPECT_EQ(calls.size(), callsWhenFull);
    EXPECT_EQ(counter->text(), QStringLiteral("Còn lại 0/10 số"));

    // Backspace from 10 digits leaves 9, so 1 remains.
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    EXPECT_EQ(counter->text(), QStringLiteral("Còn lại 1/10 số"));
    EXPECT_EQ(calls.last(), QStringLiteral("091256789"));
}

TEST(EKycEditTextPhoneNumber, StartsAtTenAndShowsItsFixedTexts) {
    test::Page page;
    // No error, no text and null callbacks: the starting counter and the fixed title and
    // placeholder.
    auto* field = page.add(new EKycEditTextPhoneNumber(QString(), QString(), nullptr, nullptr));
    page.showLaidOut();
    EXPECT_EQ(shownLine(field, "remaining")->text(), QStringLiteral("Còn lại 10/10 số"));
    EXPECT_EQ(shownLine(field, "title")->text(), QStringLiteral("Nhập số điện thoại"));
    EXPECT_EQ(field->input()->placeholderText(), QStringLiteral("09xx xxx xxx"));
    EXPECT_TRUE(field->input()->inputMethodHints() & Qt::ImhDigitsOnly);
    EXPECT_EQ(shownLine(field, "error"), nullptr);
    EXPECT_TRUE(near(borderColor(field->input()), Qt::white));
    // Typing works without callbacks, and the counter falls to 8.
    QTest::keyClicks(field->input(), "09");  // no callbacks given: typing still works
    EXPECT_EQ(shownLine(field, "remaining")->text(), QStringLiteral("Còn lại 8/10 số"));
}

TEST(EKycEditTextPhoneNumber, TheErrorStaysWhileTypingUntilTheScreenRebuildsTheField) {
    test::Page page;
    auto* field = page.add(new EKycEditTextPhoneNumber(QStringLiteral("Số điện thoại không hợp lệ"),
                                                       QStringLiteral("0812"), [](const QString&) {}, [] {}));
    page.showLaidOut();
    ASSERT_NE(shownLine(field, "error"), nullptr);
    EXPECT_TRUE(near(borderColor(field->input()), kRed, 20));
    // Typing keeps the error line, unlike EKycEditText; the counter shows below it.
    QTest::keyClick(field->input(), Qt::Key_3);
    EXPECT_NE(shownLine(field, "error"), nullptr);
    EXPECT_NE(shownLine(field, "remaining"), nullptr);
    EXPECT_GT(shownLine(field, "remaining")->y(), shownLine(field, "error")->y());
    EXPECT_TRUE(near(borderColor(field->input()), kRed, 20));
}

TEST(EKycEditTextPhoneNumber, ReportsEachLossOfFocus) {
    int lost = 0;
    FocusPage focus;
    auto* field = focus.page.add(new EKycEditTextPhoneNumber(QString(), QString(), nullptr, [&] { ++lost; }));
    focus.show();
    QTest::mouseClick(field->input(), Qt::LeftButton);
    EXPECT_EQ(lost, 0);
    QTest::mouseClick(focus.other, Qt::LeftButton);
    EXPECT_EQ(lost, 1);
}

TEST(EKycEditTextPhoneNumber, AFieldReplacedFromItsOwnCallbackDoesNotCrash) {
    // Screens rebuild their fields on every change; they replace them with deleteLater.
    test::Page page;
    // The QPointer turns null once the field is deleted, which shows deletion really happened.
    QPointer<EKycEditTextPhoneNumber> field;
    field = page.add(new EKycEditTextPhoneNumber(QString(), QString(), [&](const QString&) { field->deleteLater(); }, [] {}));
    page.showLaidOut();
    QTest::keyClick(field->input(), Qt::Key_0);
    // deleteLater waits for the event loop, so deferred deletes are run here by hand before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(field.isNull());
}
