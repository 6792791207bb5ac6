// Every label-and-value row of the module holds every line of its value: the reviews of both sides
// of the identity document, the success page's summary and the services page's read-only lines,
// each with values of one to four lines, opened as the flow opens them; and the confirmation card's
// texts.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <functional>

#include "FinishAnswer.h"
#include "StepFourFixture.h"
#include "app/StepRouter.h"
#include "step_four/components/EKycStepFourTitleContentWithDot.h"
#include "step_four/components/checked_buttons/EKycCheckedButton.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/EKycStepFourConfirm.h"
#include "step_three/EKycStepThreeCameraReview.h"
#include "success/EKycSuccess.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// The short words of a place of issue: a value that has just reached a line wraps to fewer lines in
// a box a little wider.
const QStringList kWords = QStringLiteral("CỤC CẢNH SÁT ĐKQL CƯ TRÚ VÀ DLQG VỀ DÂN CƯ").split(QLatin1Char(' '));

QString wordsUpTo(int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) words << kWords[i % kWords.size()];
    return words.join(QLatin1Char(' '));
}

// Lays texts out as a given label does (its font, format, wrapping and margins) to count their lines.
class LineCounter {
public:
    explicit LineCounter(const QLabel& label) {
        twin_.setFont(label.font());
        twin_.setTextFormat(label.textFormat());
        twin_.setWordWrap(label.wordWrap());
        twin_.setContentsMargins(label.contentsMargins());
    }
    int lines(const QString& text, int width) {
        const bool rich = twin_.textFormat() == Qt::RichText;
        const int one = heightOf(QStringLiteral("X"), width);
        const int two = heightOf(rich ? QStringLiteral("X<br>X") : QStringLiteral("X\nX"), width);
        return 1 + qRound(double(heightOf(text, width) - one) / (two - one));
    }

private:
    int heightOf(const QString& text, int width) {
        twin_.setText(text);
        return twin_.heightForWidth(width);
    }
    QLabel twin_;
};

// A widget that draws something of its own: shown, with no shown child.
bool isLeaf(const QWidget* widget) {
    if (!widget->isVisible()) return false;
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) return false;
    return true;
}

QRect boxIn(const QWidget* widget, const QWidget* ancestor) {
    return {widget->mapTo(ancestor, QPoint()), widget->size()};
}

// The value's box holds all its lines, lies whole within every box around it (up to the scrolled
// content of the page) and overlaps no other widget of the page.
void expectHoldsItsLines(QLabel* value, QWidget* page) {
    // A new text's layout request climbs the page one box per turn of the event loop.
    const auto holdsAllLines = [value] { return value->height() >= value->heightForWidth(value->width()); };
    waitUntil(holdsAllLines, std::chrono::seconds(1));
    EXPECT_TRUE(holdsAllLines()) << "a line is cut: " << value->height() << " px of the "
                                 << value->heightForWidth(value->width()) << " its lines need";
    for (QWidget* around = value->parentWidget(); around && around != page; around = around->parentWidget()) {
        auto* scroll = qobject_cast<QAbstractScrollArea*>(around->parentWidget());
        if (scroll && scroll->viewport() == around) break;
        EXPECT_TRUE(around->rect().contains(boxIn(value, around)))
            << "cut by " << around->metaObject()->className() << " " << around->objectName().toStdString();
    }
    const QRect box = boxIn(value, page);
    for (QWidget* other : page->findChildren<QWidget*>()) {
        if (other == value || !isLeaf(other)) continue;
        const auto* text = qobject_cast<QLabel*>(other);
        EXPECT_FALSE(box.intersects(boxIn(other, page)))
            << "overlaps " << other->metaObject()->className() << " " << other->objectName().toStdString() << " "
            << (text ? text->text().toStdString() : std::string());
    }
}

QImage crop() {
    QImage image(543, 346, QImage::Format_RGBA8888);
    image.fill(QColor(22, 44, 214));
    return image;
}

}  // namespace

class ValueRows : public StepFourFixture {
protected:
    void SetUp() override {
        StepFourFixture::SetUp();
        signIn();
    }

    struct Row {
        const char* name;
        // The row's label, or the object name of a services line (title and value in one text).
        QString row;
        // Opens the page that shows `value` in the row, as the flow opens it.
        std::function<void(const QString& value)> open;
        // The text the row shows for `value`.
        std::function<QString(const QString& value)> shown = [](const QString& value) { return value; };
        int fewestLines = 1;
    };

    void push(QWidget* page) {
        navigator().push(page);
        ASSERT_TRUE(waitForTop(page->objectName()));
        QApplication::processEvents();
    }
    void openFrontReview(const QString& name, const QString& pid, const QString& dob) {
        push(new EKycStepThreeFrontCameraReview(context(), crop(), name, pid, dob));
    }
    void openBackReview(const QString& issueDate, const QString& doe, const QString& issueLoc, const QString& type) {
        push(new EKycStepThreeBackCameraReview(context(), crop(), issueDate, doe, issueLoc, type));
    }
    // The success page for a final answer whose `member` is `value` (besides `patch`).
    void openSuccess(const char* member, const QString& value, nlohmann::json patch = nlohmann::json::object()) {
        patch[member] = value.toStdString();
        push(new EKycSuccess(context(), answerWith(patch)));
    }
    // The services page with the lead's data patched; `withCard` answers its card question "Có".
    void openServices(const nlohmann::json& patch, bool withCard = false) {
        scriptLead(kLeadPath42, patch);
        navigator().push(createStepScreen(context(), {StepScreen::stepFourPointTwo, {}}));
        ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
        ASSERT_TRUE(waitUntil([&] { return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading(); }));
        if (withCard) click(need<EKycCheckedButtons>("cardQuestion")->buttons().at(0));
        QApplication::processEvents();
    }
    // The text of a services line as the page renders it, title included.
    static QString servicesLine(const QString& title, const QString& value) {
        const EKycStepFourTitleContentWithDot line(title, value);
        return line.findChild<QLabel*>(QStringLiteral("line"))->text();
    }

    QLabel* valueOf(const QString& row) {
        if (auto* line = find<EKycStepFourTitleContentWithDot>(row))
            return line->findChild<QLabel*>(QStringLiteral("line"));
        for (QLabel* label : top()->findChildren<QLabel*>(QStringLiteral("label")))
            if (label->isVisible() && label->text() == row)
                return label->parentWidget()->findChild<QLabel*>(QStringLiteral("value"));
        ADD_FAILURE() << "no row " << row.toStdString();
        return nullptr;
    }
    void closePage() {
        const QString page = top()->objectName();
        navigator().pop();
        ASSERT_TRUE(waitUntil([&] { return top()->objectName() != page; }));
    }
};

TEST_F(ValueRows, EveryRowHoldsEveryLineOfItsValue) {
    const QString name = QStringLiteral("Nguyễn Văn An"), pid = QStringLiteral("079201001234"),
                  birth = QStringLiteral("01/01/1990"), issued = QStringLiteral("15/08/2021"),
                  place = QStringLiteral("Hà Nội");
    const auto withVnd = [](const QString& value) { return value + QStringLiteral(" VND"); };
    const Row rows[] = {
        {"front review, name", "Họ và tên", [&](const QString& v) { openFrontReview(v, pid, birth); }},
        {"front review, number", "Số CMND/ CCCD", [&](const QString& v) { openFrontReview(name, v, birth); }},
        {"front review, birth date", "Ngày sinh", [&](const QString& v) { openFrontReview(name, pid, v); }},
        {"back review, issue date", "Ngày cấp", [&](const QString& v) { openBackReview(v, "", place, "old_back"); }},
        {"back review, expiry date", "Ngày hết hạn",
         [&](const QString& v) { openBackReview(issued, v, place, "chip_back"); }},
        {"old card's back review, place of issue", "Nơi cấp",
         [&](const QString& v) { openBackReview(issued, "", v, "old_back"); }},
        {"new card's back review, place of issue", "Nơi cấp",
         [&](const QString& v) { openBackReview(issued, "01/01/2035", v, "chip_back"); }},
        {"success, name", "Họ và tên", [&](const QString& v) { openSuccess("fullName", v); }},
        {"success, account", "Số tài khoản", [&](const QString& v) { openSuccess("accountNumber", v); }},
        {"success, fee", "Phí mở tài khoản", [&](const QString& v) { openSuccess("fee", v); }, withVnd},
        {"success, fee account", "Số tài khoản thu phí", [&](const QString& v) { openSuccess("van", v); }},
        {"success, pay before", "Giao dịch cần thanh toán trước ",
         [&](const QString& v) { openSuccess("timeOfHolding", v); }},
        {"success, user name", "Tên đăng nhập KorvelZuv", [&](const QString& v) { openSuccess("vekUserName", v); }},
        {"success, card", "Thẻ đăng ký", [&](const QString& v) { openSuccess("cardName", v); }},
        {"success, delivery address", "Địa chỉ nhận thẻ",
         [&](const QString& v) { openSuccess("addressReceiveCard", v, {{"cardName", "Visa"}}); }},
        {"success, branch", "Chi nhánh giao dịch", [&](const QString& v) { openSuccess("addressBranch", v); }},
        {"services, account number", "accountNumber",
         [&](const QString& v) { openServices({{"type", "SPECIAL"}, {"accountNumber", v.toStdString()}}); },
         [](const QString& v) { return servicesLine(QStringLiteral("Số tài khoản:"), v); }},
        {"services, fee", "fee", [&](const QString& v) { openServices({{"onlineFeeAmount", v.toStdString()}}); },
         [](const QString& v) { return servicesLine(QStringLiteral("Phí mở tài khoản số đẹp:\n(đã bao gồm VAT)"), v); },
         2},
        {"services, name on the card", "nameInCard",
         [&](const QString& v) { openServices({{"nameInCard", v.toStdString()}}, true); },
         [](const QString& v) { return servicesLine(QStringLiteral("Tên in trên thẻ:"), v); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The width the row wraps a long value at, and the way it lays text out.
        ASSERT_NO_FATAL_FAILURE(row.open(wordsUpTo(60)));
        QLabel* value = valueOf(row.row);
        ASSERT_TRUE(value);
        const int width = value->width();
        LineCounter counter(*value);
        ASSERT_NO_FATAL_FAILURE(closePage());

        for (int lines = row.fewestLines; lines <= 4; ++lines) {
            SCOPED_TRACE(testing::Message() << lines << " lines");
            // The fewest words that make that many lines.
            int words = 1;
            while (words < 200 && counter.lines(row.shown(wordsUpTo(words)), width) < lines) ++words;
            ASSERT_EQ(counter.lines(row.shown(wordsUpTo(words)), width), lines);
            ASSERT_NO_FATAL_FAILURE(row.open(wordsUpTo(words)));
            value = valueOf(row.row);
            ASSERT_TRUE(value);
            expectHoldsItsLines(value, top());
            EXPECT_EQ(counter.lines(value->text(), value->width()), lines) << value->text().toStdString();
            if (lines >= 3) {
                if (auto* scroll = top()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(value, 0, 80);
                const QString file = QString::fromUtf8(row.name).replace(QRegularExpression("[^a-z]+"), "_");
                shot(QStringLiteral("value_rows_%1_%2_lines").arg(file).arg(lines));
            }
            ASSERT_NO_FATAL_FAILURE(closePage());
        }
    }
}

TEST_F(ValueRows, TheConfirmationCardHoldsEveryLineOfItsTexts) {
    navigator().push(new EKycStepFourConfirm(context()), RouteOptions::fullscreenDialogPage());
    ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
    QApplication::processEvents();
    int texts = 0;
    for (QLabel* text : top()->findChildren<QLabel*>()) {
        if (!text->isVisible()) continue;
        SCOPED_TRACE(text->text().toStdString());
        expectHoldsItsLines(text, top());
        ++texts;
    }
    EXPECT_GE(texts, 5) << "the title and the four paragraphs";
}
