// The success page: the summary rows for each kind of answer, the success event, the user guide and
// the hand-over of the final answer to the host.
#include "FinishAnswer.h"
#include "StepFourFixture.h"

#include <QLabel>
#include <QLayout>

#include "LinkCatcher.h"
#include "components/EKycLabelInfo.h"
#include "helpers/app_config.h"
#include "platform/StandardCodec.h"
#include "success/EKycSuccess.h"

using namespace ekyc;
using namespace ekyc::test;

// Opens the success page on top of the step-four fixture and reads its summary back as text.
class SuccessScreen : public StepFourFixture {
protected:
    // Waits until the page is the top route, so the caller can read its widgets at once.
    EKycSuccess* open(const FinishResponseModel& answer) {
        auto* page = new EKycSuccess(context(), answer);
        navigator().push(page);
        waitForTop("EKycSuccess");
        return page;
    }
    // "label = value" of each summary row on screen, "---" for a separator.
    QStringList shownRows() {
        QStringList rows;
        QWidget* summary = need("summary");
        // Walks the summary's layout in order, so the list reflects the order on screen.
        for (int i = 0; i < summary->layout()->count(); ++i) {
            QWidget* w = summary->layout()->itemAt(i)->widget();
            // Spacers and stretches have no widget and are skipped, so they never add a "---".
            if (!w) continue;
            if (auto* info = qobject_cast<EKycLabelInfo*>(w))
                rows << info->findChild<QLabel*>("label")->text() + " = " + info->findChild<QLabel*>("value")->text();
            else
                rows << "---";
        }
        return rows;
    }
};

// Each case patches the default answer and lists every row the summary must show, in order.
TEST_F(SuccessScreen, TheSummaryShowsTheRowsTheAnswerFills) {
    struct Case {
        const char* name;
        nlohmann::json patch;
        QStringList rows;
    };
    const QString name = "Họ và tên = Nguyễn Văn An", account = "Số tài khoản = 0912345678",
                  limit = "Hạn mức giao dịch = 100.000.000 VND/Tháng";
    // The paid case expects two spaces before "=" because its label itself ends in a space, and
    // the fee shows with " VND" appended. An address for delivery without a card name leaves the
    // rows unchanged.
    const Case cases[] = {
        {"nothing optional", nlohmann::json::object(), {name, account, "---", limit, "Thẻ đăng ký = Không đăng ký", "---"}},
        {"no card hides the delivery address",
         {{"addressReceiveCard", "12 Lê Lợi, Hà Nội"}},
         {name, account, "---", limit, "Thẻ đăng ký = Không đăng ký", "---"}},
        {"a paid number with its holding time and a user name",
         {{"fee", "50.000"}, {"van", "96001"}, {"timeOfHolding", "10:00 19/12/2026"}, {"vekUserName", "nguyenvanan1"}},
         {name, account, "Phí mở tài khoản = 50.000 VND", "Số tài khoản thu phí = 96001",
          "Giao dịch cần thanh toán trước  = 10:00 19/12/2026", "---", "Tên đăng nhập KorvelZuv = nguyenvanan1", limit,
          "Thẻ đăng ký = Không đăng ký", "---"}},
        {"a card delivered home, the branch the same but for case",
         {{"cardName", "Visa Debit Classic"}, {"addressReceiveCard", "12 Lê Lợi, Hà Nội"}, {"addressBranch", "12 LÊ LỢI, HÀ NỘI"}},
         {name, account, "---", limit, "Thẻ đăng ký = Visa Debit Classic", "---", "Địa chỉ nhận thẻ = 12 Lê Lợi, Hà Nội"}},
        {"a card at a branch",
         {{"cardName", "Visa Debit Classic"}, {"addressBranch", "Korvel Hoàn Kiếm, 8 Lê Thái Tổ"}},
         {name, account, "---", limit, "Thẻ đăng ký = Visa Debit Classic", "---",
          "Chi nhánh giao dịch = Korvel Hoàn Kiếm, 8 Lê Thái Tổ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKycSuccess* page = open(answerWith(c.patch));
        EXPECT_EQ(shownRows(), c.rows);
        // When a fee is given, the third summary row holds it, and its value must use the
        // configured brand colour.
        if (c.patch.contains("fee")) {
            auto* fee = need("row2");
            EXPECT_EQ(fee->findChild<QLabel*>("value")->palette().color(QPalette::WindowText),
                      AppConfig::instance().getColor());
            shot("success_paid_number");
        }
        // Closing returns the stack to step one, so the next case opens a fresh page on the same
        // stack.
        page->close();
        waitForTop("EKycStepOne");
    }
}

// Pressing twice must hand over the answer twice, each as a map whose only key is "data" and whose
// value is the answer's exact JSON text.
TEST_F(SuccessScreen, TheButtonHandsTheExactAnswerToTheHostOnEveryPress) {
    signIn();
    const FinishResponseModel answer = answerWith({{"cardName", "Visa Debit Classic"}, {"addressBranch", "Korvel Hoàn Kiếm"}});
    open(answer);
    shot("success");
    // The success event is searched by name among all sent events, not only the first one.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& e : events)
            if (e.name == "REGISTER_eKYC_SUCCESS") return true;
        return false;
    })) << "the success event is sent when the page opens";

    click(need("login"));
    click(need("login"));
    ASSERT_TRUE(waitUntil([&] { return successes.size() == 2; }));
    for (const QVariant& sent : successes) {
        EXPECT_EQ(sent.toMap().keys(), QStringList{"data"});
        EXPECT_EQ(sent.toMap().value("data").toString(), answer.toJsonString());
    }
    // Handing over the answer neither pops the page nor closes the module.
    EXPECT_EQ(routeNames().last(), "EKycSuccess") << "the host decides what happens next";
    EXPECT_EQ(moduleClosed, 0);
}

// The host's success callback throws, so the press must show the generic error toast, log the
// failure and keep the page.
TEST_F(SuccessScreen, AHostThatCannotTakeTheAnswerIsReportedAndThePageStays) {
    signIn();
    successAnswer = []() -> QVariant { throw PlatformException("BUSY", "host is busy", {}); };
    open(answerWith({}));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); })) << "the success event went first";
    // Cleared after the success event, so the check below counts only what the press produces.
    toasts.clear();
    click(need("login"));
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, (std::vector<Toast>{{kGenericMessage, true}}));
    EXPECT_TRUE(console->contains("The host did not take the success answer"));
    EXPECT_EQ(routeNames().last(), "EKycSuccess");

    // A callback that returns normally lets the same button deliver on the next press.
    successAnswer = [] { return QVariant(); };
    click(need("login"));
    ASSERT_TRUE(waitUntil([&] { return successes.size() == 2; })) << "a later press tries again";
}

// The catcher takes only "http" links, and the guide must open the back end's tutorial page under
// its HTTP base.
TEST_F(SuccessScreen, TheGuideLinkOpensTheBackEndsTutorial) {
    signIn();
    LinkCatcher catcher({QStringLiteral("http")});
    open(answerWith({}));
    // Waiting for the event first makes sure its lookup has ended before the link is clicked.
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); })) << "the success event's lookup ends before the page goes";
    auto* note = need<QLabel>("note");
    click(note, linkPoint(note, "guide"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(backend().httpBase() + "tutorial"));
}
