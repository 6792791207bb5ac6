// The client against servers that misbehave on purpose, over real sockets: a connection lost after
// the request, answers without end, answers that trickle, redirects.
#include <QTemporaryDir>

#include "WireFixture.h"
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/StepFourApi.h"
#include "apis/StepOneApi.h"
#include "support/HostileServer.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

const std::string kJsonType = "Content-Type: application/json\r\n";

// One call of each kind the module makes: a GET, a POST with and without a body, both uploads.
struct Call {
    const char* name;
    std::function<QCoro::Task<void>(const QString& image)> run;
};

QCoro::Task<void> getLead(QString) {
    QCoro::Task<LeadInfoResponseModel41> call = StepFourApi().getLeadInfo41();
    co_await std::move(call);
}
QCoro::Task<void> postRegistration(QString) {
    QCoro::Task<StepOneResponseModel> call = StepOneApi().stepOneSubmit("0901234567", "012345678901", "P");
    co_await std::move(call);
}
QCoro::Task<void> postWithoutBody(QString) {
    QCoro::Task<StepOneResponseModel> call = StepFourApi().registerOTPFinalStep();
    co_await std::move(call);
}
QCoro::Task<void> uploadImage(QString image) {
    QCoro::Task<ApiResponse> call = ApiHelper().upload("user-api/lead-auth/private/api/pid/front", image, "front");
    co_await std::move(call);
}
QCoro::Task<void> uploadVideo(QString video) {
    QCoro::Task<ApiResponse> call = ApiHelper().uploadVideo(video);
    co_await std::move(call);
}

const Call kCalls[] = {
    {"GET", getLead},
    {"POST with a body", postRegistration},
    {"POST without a body", postWithoutBody},
    {"image upload", uploadImage},
    {"video upload", uploadVideo},
};

class HostileNetworkTest : public WireFixture {
protected:
    void SetUp() override {
        WireFixture::SetUp();
        image_ = writeFile("front.jpg", jpeg(QSize{64, 40}, QColor(30, 90, 160)));
    }
    void TearDown() override {
        for (const char* name : {"EKYC_MAX_ANSWER_BYTES", "EKYC_REQUEST_DEADLINE_MS", "EKYC_UPLOAD_DEADLINE_MS"})
            qunsetenv(name);
        WireFixture::TearDown();
    }
    void pointAt(const HostileServer& server) { qputenv("EKYC_BASE_URL_DEV", server.base().toUtf8()); }

    // The transport error's text, or a note that the call did not fail as one.
    std::string transportFailure(const Call& call) {
        try {
            await(call.run(image_));
            return "no failure";
        } catch (const ApiTransportError& e) {
            return e.what();
        } catch (const std::exception& e) {
            return std::string("another failure: ") + e.what();
        }
    }

    QString image_;
};

TEST_F(HostileNetworkTest, AConnectionLostAfterTheRequestFailsTheCallAndNothingIsSentAgain) {
    for (const Call& call : kCalls) {
        SCOPED_TRACE(call.name);
        HostileServer server([](HostileConnection& c) {
            if (c.readRequest()) c.reset();
        });
        pointAt(server);
        const std::string failure = transportFailure(call);
        EXPECT_NE(failure.find("request to"), std::string::npos) << failure;
        // Every resend the HTTP layer would make happens before it reports the failure.
        EXPECT_EQ(server.requests(), 1);
    }
    EXPECT_TRUE(toasts.empty());
}

TEST_F(HostileNetworkTest, AnAnswerPastTheSizeLimitIsRefusedWithoutReadingOn) {
    constexpr long long kLimit = 1 << 20;
    constexpr long long kOffered = 300LL << 20;
    qputenv("EKYC_MAX_ANSWER_BYTES", QByteArray::number(kLimit));
    struct Case {
        const char* name;
        bool announced;  // by Content-Length, else only by the bytes streamed
        const Call& call;
    };
    const Case cases[] = {{"announced GET", true, kCalls[0]},
                          {"streamed POST", false, kCalls[1]},
                          {"streamed upload", false, kCalls[3]},
                          {"announced upload", true, kCalls[4]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool announced = c.announced;
        HostileServer server([announced](HostileConnection& conn) {
            if (!conn.readRequest()) return;
            std::string head = kJsonType;
            if (announced) head += "Content-Length: " + std::to_string(kOffered) + "\r\n";
            else head += "Connection: close\r\n";
            if (!conn.send(answerHead("200 OK", head) + "{\"status\":\"SUCCESS\",\"data\":\"")) return;
            const std::string piece(64 * 1024, 'A');
            for (long long sent = 0; sent < kOffered && conn.send(piece); sent += static_cast<long long>(piece.size())) {}
        });
        pointAt(server);
        const qsizetype printedBefore = console.lines().size();
        const std::string failure = transportFailure(c.call);
        EXPECT_NE(failure.find("larger than 1048576 bytes"), std::string::npos) << failure;
        ASSERT_TRUE(waitUntil([&] { return server.connectionsEnded() == 1; }, std::chrono::seconds(60)));
        // What the kernel's socket buffers took is all the server could write once the client stopped.
        EXPECT_LT(server.bytesSent(), 64LL << 20);
        for (qsizetype i = printedBefore; i < console.lines().size(); ++i)
            EXPECT_LT(console.lines()[i].size(), 4096) << "a refused answer is never printed";
    }
}

TEST_F(HostileNetworkTest, AnAnswerUpToTheLimitIsRead) {
    const std::string body = R"({"status":"SUCCESS","code":"","message":"","data":{"fullName":")" +
                             std::string(4000, 'x') + R"("}})";
    qputenv("EKYC_MAX_ANSWER_BYTES", QByteArray::number(qulonglong(body.size())));
    HostileServer server([body](HostileConnection& c) {
        if (c.readRequest())
            c.send(answerHead("200 OK", kJsonType + "Content-Length: " + std::to_string(body.size()) + "\r\n") + body);
    });
    pointAt(server);
    const LeadInfoResponseModel41 lead = await(StepFourApi().getLeadInfo41());
    EXPECT_EQ(lead.data.fullName.size(), 4000);
}

TEST_F(HostileNetworkTest, ATrickleEndsAtTheWholeExchangeDeadline) {
    // Idle time never passes the transfer timeout: only the whole-exchange deadline can end it.
    qputenv("EKYC_TRANSFER_TIMEOUT_MS", "5000");
    struct Case {
        const char* name;
        const char* deadline;  // the setting that must end it; the other one is far away
        const char* other;
        const Call& call;
    };
    const Case cases[] = {{"JSON call", "EKYC_REQUEST_DEADLINE_MS", "EKYC_UPLOAD_DEADLINE_MS", kCalls[1]},
                          {"upload", "EKYC_UPLOAD_DEADLINE_MS", "EKYC_REQUEST_DEADLINE_MS", kCalls[3]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv(c.deadline, "800");
        qputenv(c.other, "600000");
        HostileServer server([](HostileConnection& conn) {
            if (!conn.readRequest()) return;
            if (!conn.send(answerHead("200 OK", kJsonType + "Content-Length: 100000\r\n"))) return;
            // One byte every 50 ms for about 80 minutes, unless the client goes.
            for (int i = 0; i < 100000 && conn.pause(50) && conn.send("{"); ++i) {}
        });
        pointAt(server);
        const std::string failure = transportFailure(c.call);
        EXPECT_NE(failure.find("no whole answer within 800 ms"), std::string::npos) << failure;
    }
}

TEST_F(HostileNetworkTest, ARedirectIsNeverFollowed) {
    HostileServer elsewhere([](HostileConnection& c) {
        if (c.readRequest()) c.send(answerHead("200 OK", kJsonType + "Content-Length: 20\r\n") + R"({"status":"SUCCESS"})");
    });
    for (const char* status : {"302 Found", "307 Temporary Redirect", "308 Permanent Redirect"}) {
        SCOPED_TRACE(status);
        const std::string target = (elsewhere.base() + "user-api/lead-auth/public/api/register").toStdString();
        const std::string statusLine = status;
        HostileServer server([statusLine, target](HostileConnection& c) {
            if (c.readRequest())
                c.send(answerHead(statusLine, kJsonType + "Location: " + target + "\r\nContent-Length: 42\r\n") +
                       R"({"status":"FAIL","message":"moved","x":1})");
        });
        pointAt(server);
        // Handed back as the answer it is, or a failed call (Qt rewinds a 307's body whatever the
        // policy, and the rewind is refused); never the answer of another address.
        try {
            const ApiResponse answer = await(ApiHelper().post("user-api/lead-auth/public/api/register", QString("{}")));
            EXPECT_EQ(answer.statusCode, std::stoi(statusLine));
        } catch (const ApiTransportError&) {
        }
        EXPECT_EQ(server.requests(), 1);
    }
    EXPECT_EQ(elsewhere.requests(), 0);
}

}  // namespace
