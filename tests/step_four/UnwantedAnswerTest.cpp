// Answers their caller no longer wants: the question was edited while it was on its way, or another
// lead came in. Whatever they say, a failure included, nothing of them reaches the screen: no toast,
// and the page stays as the change left it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "StepFourFixture.h"
#include "apis/ApiHelper.h"
#include "components/EKycEditText.h"
#include "components/EKycPage.h"
#include "step_two/EKycStepTwoNotifier.h"

using namespace ekyc;
using namespace ekyc::test;
using nlohmann::json;

namespace {

// Runs five questions, each answered FAIL twice: once with status 200 and once with 503. For each
// run the lead is opened and the answer on the question's path is held. The question is then asked
// and the test waits until exactly one request has left. Next comes the change that makes the
// answer unwanted, and the visible screen is recorded. After release, once no request is in
// flight, there must be no toast and the screen must match the record.
const QString kSearchPath = QStringLiteral("user-api/lead-auth/private/api/search/special-account");
const QString kSelectPath = QStringLiteral("user-api/lead-auth/private/api/select/special-account");

class UnwantedAnswer : public StepFourFixture {
protected:
    // The pages open and everything the top one shows in text.
    QStringList shown() {
        // Pending events run first, so text set by a just-delivered answer is counted.
        QApplication::processEvents();
        // Route names are included, so a page pushed or popped by the answer also changes the
        // result.
        QStringList texts = routeNames();
        for (QLabel* label : top()->findChildren<QLabel*>())
            if (label->isVisible()) texts << label->text();
        for (QLineEdit* field : top()->findChildren<QLineEdit*>())
            if (field->isVisible()) texts << field->text();
        return texts;
    }
    // Fatal failures inside enterLead end only this helper; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    void newLead() { ASSERT_NO_FATAL_FAILURE(enterLead(uniquePhone(), uniquePid())); }
    void services() {
        openPage(StepScreen::stepFourPointTwo);
        // Waits until the lead and the card list are both done loading, so their answers cannot
        // alter the screen during the comparison.
        ASSERT_TRUE(waitUntil([&] {
            return four().isFourPointTwoLoaded() && !four().isFourPointTwoLoading() && !four().isListCardsLoading();
        }));
    }
    void searchTail(const QString& tail) {
        // Clicks the tail radio only when step two is not already in tail mode.
        if (!holder<EKycStepTwoNotifier>().isTailMode()) click(need("radioTail"));
        replaceText(need("tailField"), tail);
        click(need("search"));
    }
};

TEST_F(UnwantedAnswer, AFailureOfAQuestionNoLongerAskedSaysNothing) {
    using Step = std::function<void()>;
    const struct {
        const char* what;
        const char* method;
        QString path;
        // Counted with its query, e.g. "?daoNumber=2045", because requestCount matches the full
        // path while hold and release match the bare path.
        QString target;  // the request as sent, to know it has left
        Step open, ask, change;
    } questions[] = {
        {"a tail search, the tail typed on", "POST", kSearchPath, kSearchPath, [&] { newLead(); },
         [&] { searchTail("68"); }, [&] { typeInto(need("tailField"), "99"); }},
        {"the phone number asked for, then the tail chosen", "POST", kSelectPath, kSelectPath, [&] { newLead(); },
         [&] {
             click(need("radioPhone"));
             click(need("search"));
         },
         [&] { click(need("radioTail")); }},
        {"a referrer looked up, its code edited", "GET", kReferrerPath, kReferrerPath + "?daoNumber=2045",
         [&] {
             newLead();
             services();
         },
         [&] {
             enter(need<EKycEditText>("referrer")->input(), "2045");
             clearFocusIn(top());
         },
         [&] { enter(need<EKycEditText>("referrer")->input(), "20451"); }},
        {"an offer chosen, another lead come in", "POST", kSelectPath, kSelectPath,
         [&] {
             newLead();
             searchTail("6868");
             ASSERT_TRUE(waitUntil([&] { return find("offer:6868") != nullptr; }));
         },
         [&] { tap(need("select", need("offer:6868"))); }, [&] { newLead(); }},
        {"the services' lead read, another lead come in", "GET", kLeadPath42, kLeadPath42, [&] { newLead(); },
         [&] { openPage(StepScreen::stepFourPointTwo); }, [&] { newLead(); }},
    };
    const json failure = {{"status", "FAIL"}, {"code", "X-01"}, {"message", "Lỗi tìm kiếm"}, {"path", "/x"},
                          {"requestId", "r"}};
    for (const auto& q : questions) {
        for (const int status : {200, 503}) {
            SCOPED_TRACE(std::string(q.what) + ", answered FAIL with " + std::to_string(status));
            // Clears earlier scripts and counts; the wait for exactly one request depends on it.
            backend().reset();
            ASSERT_NO_FATAL_FAILURE(q.open());
            // Held before asking, so the answer can arrive only after the change.
            hold(q.method, q.path, failure, status);
            q.ask();
            // Without this wait, the change could happen before sending, and the request would
            // simply carry the new value.
            ASSERT_TRUE(waitUntil([&] { return requestCount(q.target) == 1; })) << "the question has left";
            ASSERT_NO_FATAL_FAILURE(q.change());
            const QStringList before = shown();
            // Cleared after the change, so only toasts from the released answer count.
            toasts.clear();

            release(q.path);
            ASSERT_TRUE(waitUntil([] { return ApiHelper::requestsInFlight() == 0; })) << "its answer has come";
            // gtest streams the message only on failure, so front() is read only when a toast
            // exists.
            EXPECT_TRUE(toasts.empty()) << toasts.front();
            EXPECT_EQ(shown(), before);
        }
    }
}

}  // namespace
