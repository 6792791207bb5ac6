// What the caller gets and which toasts the customer reads for each kind of answer: status 200 or
// not, envelope "FAIL" or not, bodies that cannot be decoded. One toast shows at a time, so what counts
// is what stays on screen, not what opened.
#include <QTemporaryFile>

#include "WireFixture.h"
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/StepFourApi.h"
#include "apis/StepTwoApi.h"
#include "apis/models/JsonFields.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// What a call ended in. A decoded model is returned. An ApiError is thrown for the status. A
// JsonReadError is thrown when the body cannot be decoded. The loop compares this with the row's
// expected outcome.
enum class Outcome { model, statusError, decodeError };

// One kind of scripted answer and what must follow from it. An empty onScreen means that no toast
// may be painted at all for that row.
struct Row {
    const char* name;
    const char* method;  // POST: the account-number release; GET: the card offers
    // The HTTP status the back end answers with. Every row expecting Outcome::model uses 200, but
    // 200 can also end in decodeError.
    int status;
    const char* contentType;
    const char* body;
    Outcome outcome;
    // The toasts the customer sees, in order, each for a toast's whole display time.
    std::vector<Toast> onScreen;
};

// The same text as the message field inside kFail, so a toast with this text shows the client
// displayed the server's own message.
const QString kServerMessage = QStringLiteral("Số tài khoản không còn khả dụng");
const char* const kFail = R"({"status":"FAIL","code":"ACC-409","message":"Số tài khoản không còn khả dụng","path":"/x","requestId":"r"})";
const char* const kSuccess = R"({"status":"SUCCESS","code":"00","message":"ok","path":"/x","requestId":"r","data":{}})";
// The same text as the message inside kSessionFail, used by the 401 row.
const QString kSessionEnded = QStringLiteral("Phiên làm việc đã hết hạn, vui lòng thực hiện lại");
const char* const kSessionFail =
    R"({"status":"FAIL","code":"AUTH-401","message":"Phiên làm việc đã hết hạn, vui lòng thực hiện lại","path":"/x","requestId":"r"})";
// An envelope whose message is empty, so the row using it expects the generic text on screen
// instead.
const char* const kSilentFail = R"({"status":"FAIL","code":"X","message":"","path":"/x","requestId":"r"})";
// A body that is not JSON; with it every row expects decodeError, or statusError before decoding,
// never a model.
const char* const kHtml = "<html><body>502 Bad Gateway</body></html>";
const char* const kJson = "application/json";

// All rows run inside one test and share the window and the back end. For example, "get 503 FAIL"
// expects the call to throw statusError, yet the screen must keep the red server message rather
// than the generic one.
const Row kRows[] = {
    {"post 200 FAIL: the server's message in red, model returned", "POST", 200, kJson, kFail, Outcome::model,
     {{kServerMessage, true}}},
    {"post 200 SUCCESS: nothing", "POST", 200, kJson, kSuccess, Outcome::model, {}},
    {"post 500 FAIL: the service's black generic takes the place of the client's red one", "POST", 500, kJson,
     kFail, Outcome::statusError, {{kGeneric, false}}},
    {"post 500 HTML: decoding error, no toast", "POST", 500, "text/html", kHtml, Outcome::decodeError, {}},
    {"post 200 not JSON", "POST", 200, "text/plain", "OK", Outcome::decodeError, {}},
    {"post 200 JSON array", "POST", 200, kJson, "[]", Outcome::decodeError, {}},
    {"post 200 number as code", "POST", 200, kJson, R"({"status":"SUCCESS","code":200})", Outcome::decodeError, {}},
    {"post 200 truncated", "POST", 200, kJson, R"({"status":"SUCC)", Outcome::decodeError, {}},
    {"get 200 FAIL: red server message, model returned", "GET", 200, kJson, kFail, Outcome::model,
     {{kServerMessage, true}}},
    {"get 404 SUCCESS: only the service's black toast", "GET", 404, kJson, kSuccess, Outcome::statusError,
     {{kGeneric, false}}},
    {"get 503 FAIL: the server's message stays, the generic one does not replace it", "GET", 503, kJson, kFail,
     Outcome::statusError, {{kServerMessage, true}}},
    {"get 401 FAIL: the customer reads that the session has ended", "GET", 401, kJson, kSessionFail,
     Outcome::statusError, {{kSessionEnded, true}}},
    {"get 503 FAIL without a message: the generic one", "GET", 503, kJson, kSilentFail, Outcome::statusError,
     {{kGeneric, false}}},
    {"get 200 HTML", "GET", 200, "text/html", kHtml, Outcome::decodeError, {}},
    {"get 200 invalid UTF-8", "GET", 200, kJson, "{\"status\":\"\xff\xfe\"}", Outcome::decodeError, {}},
};

class StatusMatrix : public WireFixture {
protected:
    // Longer than the fixture's 20 ms, so seenFor can tell a toast that stayed its whole display
    // time from one that closed early.
    static constexpr std::chrono::milliseconds kDisplay{100};

    void SetUp() override {
        // Stops SetUp when the base SetUp failed, for example with no back end running. The
        // display time below then overrides the base's 20 ms.
        ASSERT_NO_FATAL_FAILURE(WireFixture::SetUp());
        ToastHelper::setDisplayMsForTesting(int(kDisplay.count()));
        window().show();  // a toast is on screen once it is painted
    }
};

TEST_F(StatusMatrix, EveryAnswerKindGivesItsOutcomeAndTheToastsTheCustomerReads) {
    // Records the toasts painted over the navigator. The recorder lives across rows and is cleared
    // at the start of each.
    ToastScreen screen(window().navigator());
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        screen.clear();
        // POST rows call the special-account release through StepTwoApi, and GET rows call the
        // card list through StepFourApi.
        const bool post = std::string(row.method) == "POST";
        // The body is scripted as hex text, so any byte, such as the invalid UTF-8 in the last
        // row, is carried as plain hex in the script.
        backend().scriptAnswer({{"method", row.method},
                                {"path", post ? "/user-api/lead-auth/private/api/un-selected/special-account"
                                              : "/user-api/lead-auth/private/api/cardInfo"},
                                {"status", row.status},
                                {"contentType", row.contentType},
                                {"bodyHex", QByteArray(row.body).toHex().toStdString()}});
        // Stays model unless one of the catches below changes it. On a throw, status stays empty.
        Outcome outcome = Outcome::model;
        QString status;
        try {
            status = post ? await(StepTwoApi().uselectedSpecialAccount()).status : await(StepFourApi().getListCards()).status;
        } catch (const ApiError& e) {
            outcome = Outcome::statusError;
            // Every thrown ApiError carries the generic text, even in rows whose screen keeps the
            // server's message. The exception and the toast are therefore checked apart.
            EXPECT_EQ(e.message(), kGeneric);
        } catch (const JsonReadError&) {
            outcome = Outcome::decodeError;
        }
        EXPECT_EQ(outcome, row.outcome);
        if (outcome == Outcome::model) {
            // A returned model must hold one of the two envelope statuses, so a 200 with a FAIL
            // envelope comes back instead of throwing.
            EXPECT_TRUE(status == "FAIL" || status == "SUCCESS");
        }
        // Waits until no toast is showing, so the last toast has finished before the record is
        // read. The ASSERT ends the loop if toasts never clear.
        ASSERT_TRUE(waitUntil([] { return !ToastHelper::isShowing(); }));
        EXPECT_EQ(screen.seen(), row.onScreen) << "what is painted on screen";
        // The same list, but each toast must have stayed for the whole kDisplay. A toast that
        // opened and was soon replaced fails here even though it passed the line above.
        EXPECT_EQ(screen.seenFor(kDisplay), row.onScreen) << "each for a toast's whole display time";
    }
}

// Calls ApiHelper directly. Any status comes back as an ApiResponse without throwing, and an
// upload does not read the envelope of a 200 answer.
TEST_F(StatusMatrix, TheClientAloneReturnsEveryStatusAndReadsNoEnvelopeOnUploads) {
    // A 404 carrying a SUCCESS envelope. The helper hands back the status and the raw body, and
    // shows no toast.
    backend().scriptAnswer({{"method", "GET"}, {"path", "/user-api/lead-auth/private/api/get-lead"}, {"status", 404},
                            {"body", kSuccess}});
    const ApiResponse get = await(ApiHelper().get("user-api/lead-auth/private/api/get-lead"));
    EXPECT_EQ(get.statusCode, 404);
    EXPECT_EQ(get.body(), QString::fromUtf8(kSuccess));
    // toasts is the fixture's record, filled on each routesChanged signal.
    EXPECT_TRUE(toasts.empty());

    // Removed when the test ends. The same file is uploaded twice.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("\xff\xd8\xff\xe0 not really a picture");
    // Flushed so the bytes are on disk before upload opens the file by its name.
    file.flush();
    backend().scriptAnswer({{"method", "POST"}, {"path", "/user-api/lead-auth/private/api/pid/front"}, {"status", 200},
                            {"body", kFail}});
    const ApiResponse refused = await(ApiHelper().upload("user-api/lead-auth/private/api/pid/front", file.fileName(), "front"));
    EXPECT_EQ(refused.statusCode, 200);
    // A 200 with a FAIL envelope on an upload must show nothing.
    EXPECT_TRUE(toasts.empty()) << "uploads leave the envelope to their caller";

    backend().scriptAnswer({{"method", "POST"}, {"path", "/user-api/lead-auth/private/api/pid/back"}, {"status", 502},
                            {"contentType", "text/html"}, {"body", kHtml}});
    const ApiResponse failed = await(ApiHelper().upload("user-api/lead-auth/private/api/pid/back", file.fileName(), "back"));
    EXPECT_EQ(failed.statusCode, 502);
    EXPECT_EQ(failed.bodyBytes, QByteArray(kHtml));
    // The 502 HTML answer still returns its status and raw bytes, but the client shows one red
    // generic toast, the only toast in this test.
    EXPECT_EQ(toasts, (std::vector<Toast>{{kGeneric, true}}));
}

}  // namespace
