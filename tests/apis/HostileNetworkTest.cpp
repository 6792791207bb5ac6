// The client against servers that misbehave on purpose, over real sockets: a connection lost after
// the request, answers without end, answers that trickle, compressed answers, redirects, an answer too
// long for the console.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <zlib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "WireFixture.h"
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/StepFourApi.h"
#include "apis/StepOneApi.h"
#include "platform/Console.h"
#include "support/HostileServer.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// The extra header line that nearly every canned answer below is built from. It ends in CRLF so
// that further headers such as a length can be appended after it.
const std::string kJsonType = "Content-Type: application/json\r\n";

// One call of each kind the module makes: a GET, a POST with and without a body, both uploads.
struct Call {
    const char* name;
    // Receives the path of the file to upload. The calls that send no file ignore it, and the
    // result is discarded because the tests only look at how the call fails.
    std::function<QCoro::Task<void>(const QString& image)> run;
};

// Each wrapper drops the call's own response type so that all five calls fit the single signature
// of Call::run.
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

// Tests further down pick calls by index: 0 is the GET, 1 the POST with a body, 3 the image upload
// and 4 the video upload. Reordering this table changes which call those cases exercise.
const Call kCalls[] = {
    {"GET", getLead},
    {"POST with a body", postRegistration},
    {"POST without a body", postWithoutBody},
    {"image upload", uploadImage},
    {"video upload", uploadVideo},
};

// About 1 MB of gzip that expands to 1 GiB of zeros.
const std::string& gzipBomb() {
    // Built once, on first use, and shared by every case that asks for it. Initialisation of a
    // function-local static is thread-safe, so concurrent first calls still compress only once.
    static const std::string bomb = [] {
        z_stream stream{};
        // A windowBits of 15 + 16 makes zlib write a gzip header and trailer instead of a zlib
        // wrapper. Z_RLE looks only for runs, and the input is nothing but runs of zeros.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_RLE);
        // The same 1 MiB of zeros is fed in 1024 times, which gives 1 GiB of input. The output
        // buffer is also 1 MiB, which is far more than one chunk compresses to.
        std::vector<unsigned char> zeros(1 << 20), out(1 << 20);
        std::string gzip;
        for (int i = 0; i < 1024; ++i) {
            stream.next_in = zeros.data();
            stream.avail_in = static_cast<uInt>(zeros.size());
            // Only the last chunk finishes the stream, so the result is a single gzip member with
            // one trailer.
            const int flush = i == 1023 ? Z_FINISH : Z_NO_FLUSH;
            // A completely filled output buffer means deflate may still hold pending output, so
            // the loop drains until some space is left. Only the bytes actually written,
            // out.size() - avail_out, are appended.
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                deflate(&stream, flush);
                gzip.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return gzip;
    }();
    return bomb;
}

// The heads of the requests a server read, for the test's thread.
struct Heads {
    // Called from server threads, hence the lock. The head is lowercased before it is stored, so
    // the later header check does not depend on how the client capitalises header names.
    void add(std::string head) {
        std::lock_guard lock(mutex);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        heads.push_back(std::move(head));
    }
    // Returns a copy taken under the lock, so the test thread can iterate it while servers are
    // still adding heads.
    std::vector<std::string> all() {
        std::lock_guard lock(mutex);
        return heads;
    }
    std::mutex mutex;
    std::vector<std::string> heads;
};

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Called on a server's thread: holds up the client's event loop for half a second, so that Qt's HTTP
// thread meets the answer on its own, with only the limits it was given before.
void holdUpTheClient() {
    // The flag is shared with the queued lambda, so it stays alive even if this function gives up
    // waiting before the lambda runs.
    auto holding = std::make_shared<std::atomic<bool>>(false);
    // Posts the lambda to the application object's event loop. Once it starts, it sets the flag
    // and then blocks that loop for 500 ms.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [holding] {
            *holding = true;
            QThread::msleep(500);
        },
        Qt::QueuedConnection);
    // Waits up to about 5 s, 5000 steps of 1 ms, for the lambda to start. The server then sends
    // only while the client's loop is stuck. If the lambda never starts, the server goes on
    // regardless.
    for (int i = 0; i < 5000 && !*holding; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class HostileNetworkTest : public WireFixture {
protected:
    void SetUp() override {
        WireFixture::SetUp();
        // The same file is passed to every call through transportFailure, so the video upload
        // sends this JPEG as well.
        image_ = writeFile("front.jpg", jpeg(QSize{64, 40}, QColor(30, 90, 160)));
    }
    void TearDown() override {
        // Clears the size and deadline settings that tests put into the environment, so they do
        // not carry over into the next test.
        for (const char* name : {"EKYC_MAX_ANSWER_BYTES", "EKYC_REQUEST_DEADLINE_MS", "EKYC_UPLOAD_DEADLINE_MS"})
            qunsetenv(name);
        WireFixture::TearDown();
    }
    // Every HostileServer listens on a base URL of its own, so each case must repoint the client
    // before it makes its call.
    void pointAt(const HostileServer& server) { qputenv("EKYC_BASE_URL_DEV", server.base().toUtf8()); }
    // A call that stalls ends well before the default minute, as a failure of the test that waits for it.
    static void boundTheWait() {
        // Both deadlines are set to 20 s, so whichever kind of call stalls fails its test within
        // that time.
        qputenv("EKYC_REQUEST_DEADLINE_MS", "20000");
        qputenv("EKYC_UPLOAD_DEADLINE_MS", "20000");
    }

    // The transport error's text, or a note that the call did not fail as one.
    std::string transportFailure(const Call& call) { return transportFailure(call.run(image_)); }
    // Turns the call's outcome into text that EXPECTs can search and print. A success gives "no
    // failure", which matches none of the phrases the tests look for. Any other std::exception is
    // prefixed and cut to 300 characters. Anything not derived from std::exception propagates.
    static std::string transportFailure(QCoro::Task<void> running) {
        try {
            await(std::move(running));
            return "no failure";
        } catch (const ApiTransportError& e) {
            return e.what();
        } catch (const std::exception& e) {
            return std::string("another failure: ") + std::string(e.what()).substr(0, 300);
        }
    }

    QString image_;
};

TEST_F(HostileNetworkTest, AConnectionLostAfterTheRequestFailsTheCallAndNothingIsSentAgain) {
    for (const Call& call : kCalls) {
        SCOPED_TRACE(call.name);
        HostileServer server([](HostileConnection& c) {
            // The server reads the whole request and then resets the connection, so the failure
            // happens after the request was sent and before any answer byte arrives.
            if (c.readRequest()) c.reset();
        });
        pointAt(server);
        const std::string failure = transportFailure(call);
        EXPECT_NE(failure.find("request to"), std::string::npos) << failure;
        // Every resend the HTTP layer would make happens before it reports the failure.
        EXPECT_EQ(server.requests(), 1);
    }
    // None of these transport failures may raise a toast.
    EXPECT_TRUE(toasts.empty());
}

TEST_F(HostileNetworkTest, AnAnswerPastTheSizeLimitIsRefusedWithoutReadingOn) {
    // The limit is 1 MiB and the server offers 300 MiB, far more than any buffering could absorb
    // unnoticed.
    constexpr long long kLimit = 1 << 20;
    constexpr long long kOffered = 300LL << 20;
    qputenv("EKYC_MAX_ANSWER_BYTES", QByteArray::number(kLimit));
    boundTheWait();
    // What the kernel's socket buffers may hold besides what the client read: the server's is kept small.
    constexpr long long kSocketBuffers = 6LL << 20;
    enum class Offer {
        announcedOnly,          // a length past the limit, then nothing: refused on its announcement
        streamed,               // no length, 300 MB streamed: refused once the bytes read pass the limit
        streamedToABusyClient,  // the same while the client's event loop is held up: the read limit of
                                // Qt's HTTP thread alone keeps what it takes small
    };
    struct Case {
        const char* name;
        Offer offer;
        // Refers to an element of kCalls, which lives for the whole program, so the cases copy no
        // calls.
        const Call& call;
    };
    const Case cases[] = {{"announced GET", Offer::announcedOnly, kCalls[0]},
                          {"announced upload", Offer::announcedOnly, kCalls[4]},
                          {"streamed POST", Offer::streamed, kCalls[1]},
                          {"streamed upload", Offer::streamed, kCalls[3]},
                          {"streamed POST to a busy client", Offer::streamedToABusyClient, kCalls[1]},
                          {"streamed upload to a busy client", Offer::streamedToABusyClient, kCalls[4]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Offer offer = c.offer;
        HostileServer server([offer](HostileConnection& conn) {
            if (!conn.readRequest()) return;
            // A small send buffer makes the server's send block as soon as the client stops
            // reading. That keeps bytesSent close to what the client actually took.
            conn.limitSendBuffer(64 * 1024);
            const std::string start = "{\"status\":\"SUCCESS\",\"data\":\"";
            if (offer == Offer::announcedOnly) {
                // Announces a 300 MiB Content-Length but sends only the opening of a JSON body.
                // The client has to refuse on the announced length alone.
                if (conn.send(answerHead("200 OK", kJsonType + "Content-Length: " + std::to_string(kOffered) + "\r\n") +
                              start))
                    conn.pause(60'000);  // until the client goes
                return;
            }
            // The client's loop is blocked before the first byte is sent, so only the read limit
            // of Qt's HTTP thread holds back what is buffered.
            if (offer == Offer::streamedToABusyClient) holdUpTheClient();
            // With Connection: close and no length, the body ends only when the server closes. The
            // client therefore cannot know the size in advance and must count bytes as they
            // arrive.
            if (!conn.send(answerHead("200 OK", kJsonType + "Connection: close\r\n") + start)) return;
            const std::string piece(64 * 1024, 'A');
            // Sends 64 KiB pieces until 300 MiB have gone or a send fails. A send fails once the
            // client has dropped the connection.
            for (long long sent = 0; sent < kOffered && conn.send(piece); sent += static_cast<long long>(piece.size())) {}
        });
        pointAt(server);
        const qsizetype printedBefore = console.lines().size();
        const std::string failure = transportFailure(c.call);
        // 1048576 is kLimit as the error message prints it.
        EXPECT_TRUE(contains(failure, "larger than 1048576 bytes")) << failure;
        // Waits until the server has seen the connection end, so that bytesSent is final when it
        // is compared.
        ASSERT_TRUE(waitUntil([&] { return server.connectionsEnded() == 1; }, std::chrono::seconds(30)));
        // A client that read on past the limit would have pulled far more than the limit plus the
        // 6 MiB of buffers.
        EXPECT_LT(server.bytesSent(), kLimit + kSocketBuffers);
        // Checks only the lines printed during this call, counted from printedBefore.
        for (qsizetype i = printedBefore; i < console.lines().size(); ++i)
            EXPECT_LT(console.lines()[i].size(), 4096) << "a refused answer is never printed";
    }
}

TEST_F(HostileNetworkTest, AnAnswerUpToTheLimitIsRead) {
    const std::string body = R"({"status":"SUCCESS","code":"","message":"","data":{"fullName":")" +
                             std::string(4000, 'x') + R"("}})";
    // The limit equals the body's exact size. An answer of exactly the limit must still be read,
    // so the limit is inclusive.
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
        // The deadline under test is 800 ms and the other one 600000 ms. Only the chosen setting
        // can end the call, and its value appears in the expected message.
        qputenv(c.deadline, "800");
        qputenv(c.other, "600000");
        HostileServer server([](HostileConnection& conn) {
            if (!conn.readRequest()) return;
            // Announces 100000 bytes but then sends one byte per 50 ms, so at most 400 bytes
            // arrive in 20 s.
            if (!conn.send(answerHead("200 OK", kJsonType + "Content-Length: 100000\r\n"))) return;
            // One byte every 50 ms for 20 seconds, unless the client goes; then the connection closes
            // short of the announced length.
            for (int i = 0; i < 400 && conn.pause(50) && conn.send("{"); ++i) {}
        });
        pointAt(server);
        const std::string failure = transportFailure(c.call);
        EXPECT_NE(failure.find("no whole answer within 800 ms"), std::string::npos) << failure;
    }
}

TEST_F(HostileNetworkTest, ARedirectIsHandedBackAsTheAnswerItIsAndNeverFollowed) {
    // The redirect target. If the client followed a Location header, this server would accept a
    // connection, which the last check rules out.
    HostileServer elsewhere([](HostileConnection& c) {
        if (c.readRequest()) c.send(answerHead("200 OK", kJsonType + "Content-Length: 20\r\n") + R"({"status":"SUCCESS"})");
    });
    const QString path = QStringLiteral("user-api/lead-auth/public/api/register");
    // An absolute URL on the other server with the same path.
    const std::string target = (elsewhere.base() + path).toStdString();
    const std::string body = R"({"status":"FAIL","message":"moved","x":1})";
    for (const char* status : {"301 Moved Permanently", "302 Found", "303 See Other", "307 Temporary Redirect",
                               "308 Permanent Redirect"}) {
        for (const bool isPost : {false, true}) {
            SCOPED_TRACE(std::string(status) + (isPost ? ", POST" : ", GET"));
            // The Content-Length covers the redirect's own body, so the client can read that body
            // in full as the answer.
            const std::string answer = answerHead(status, kJsonType + "Location: " + target + "\r\nContent-Length: " +
                                                              std::to_string(body.size()) + "\r\n") +
                                       body;
            HostileServer server([answer](HostileConnection& c) {
                if (c.readRequest()) c.send(answer);
            });
            pointAt(server);
            ApiResponse response;
            try {
                if (isPost)
                    response = await(ApiHelper().post(path, QString("{}")));
                else
                    response = await(ApiHelper().get(path));
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            // std::stoi reads only the leading digits, so "307 Temporary Redirect" gives 307.
            EXPECT_EQ(response.statusCode, std::stoi(status));
            EXPECT_EQ(response.bodyBytes.toStdString(), body);
            // Exactly one request means the client neither resent the request nor retried it.
            EXPECT_EQ(server.requests(), 1);
        }
    }
    EXPECT_EQ(elsewhere.connectionsAccepted(), 0);
}

TEST_F(HostileNetworkTest, ACompressedAnswerThatCannotBeReadFailsTheCallWithItsCause) {
    // Bounds the wait in case decompression makes a call stall.
    boundTheWait();
    const std::string notGzip = R"({"status":"SUCCESS","code":"00","message":"","data":{}})";
    struct Case {
        const char* name;
        const std::string& body;
        const Call& call;
    };
    // gzipBomb() returns a reference to a static and notGzip outlives the loop, so every
    // Case::body reference stays valid.
    const Case cases[] = {{"gzip bomb, POST", gzipBomb(), kCalls[1]},
                          {"gzip bomb, upload", gzipBomb(), kCalls[3]},
                          {"not gzip, POST", notGzip, kCalls[1]},
                          {"not gzip, upload", notGzip, kCalls[3]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto heads = std::make_shared<Heads>();
        // Both bodies are labelled as gzip. The plain JSON one therefore fails to decompress, and
        // the bomb expands past any limit.
        const std::string answer = answerHead("200 OK", kJsonType + "Content-Encoding: gzip\r\nContent-Length: " +
                                                            std::to_string(c.body.size()) + "\r\n") +
                                   c.body;
        HostileServer server([heads, answer](HostileConnection& conn) {
            if (!conn.readRequest()) return;
            // Records each request head on the server thread, for the checks after the call.
            heads->add(conn.head());
            conn.send(answer);
        });
        pointAt(server);
        const std::string failure = transportFailure(c.call);
        // "ecompress" matches both "decompress" and "Decompress".
        EXPECT_TRUE(contains(failure, "request to") && (contains(failure, "gzip") || contains(failure, "ecompress")))
            << failure;
        EXPECT_EQ(server.requests(), 1);
        for (const std::string& head : heads->all())
            EXPECT_TRUE(contains(head, "\r\naccept-encoding: identity")) << "small JSON answers come as they are";
    }
    EXPECT_TRUE(toasts.empty());
}

TEST_F(HostileNetworkTest, AnAnswerTooLongForTheConsoleIsPrintedMaskedAndCut) {
    // Under the answer limit, yet some thirty times too long for one console line.
    std::string message;
    while (message.size() < 4u << 20) message += "Gọi 0912345678 hoặc gửi an.nguyen@example.vn trước 17:00. ";
    const std::string body = R"({"status":"SUCCESS","code":"00","message":")" + message +
                             R"(","data":{"phone":"0987654321","fullName":"Nguyễn Văn An"}})";
    HostileServer server([body](HostileConnection& c) {
        if (c.readRequest())
            c.send(answerHead("200 OK", kJsonType + "Content-Length: " + std::to_string(body.size()) + "\r\n") + body);
    });
    pointAt(server);
    // Measured in QString characters, the same unit the console's note counts.
    const qsizetype messageChars = QString::fromStdString(message).size();
    const qsizetype printedBefore = console.lines().size();
    const ApiResponse response = await(ApiHelper().post("user-api/lead-auth/public/api/register", QString("{}")));
    EXPECT_EQ(response.statusCode, 200);

    QStringList answerLines;
    for (qsizetype i = printedBefore; i < console.lines().size(); ++i)
        if (console.lines()[i].startsWith("API_RESPONSE: ")) answerLines << console.lines()[i];
    // The body is printed first and then its message, each on its own API_RESPONSE line.
    ASSERT_EQ(answerLines.size(), 2) << "the body, then its message";
    const QRegularExpression leftOut(QStringLiteral(" \\[\\.\\.\\. (\\d+) more characters not shown\\]$"));
    for (const QString& line : answerLines) {
        const QRegularExpressionMatch note = leftOut.match(line);
        ASSERT_TRUE(note.hasMatch()) << line.right(200).toStdString();
        // The shown part, without the trailing note, must fit within Console::kMaxLineChars.
        EXPECT_LE(line.size() - note.capturedLength(), Console::kMaxLineChars);
        // Counted in the text as it came: masking shortens what is shown.
        EXPECT_GT(note.captured(1).toLongLong(), messageChars - 2 * Console::kMaxLineChars) << "the message is left out";
        for (const char* personal : {"0912345678", "an.nguyen@example.vn", "0987654321", "Nguyễn Văn An"})
            EXPECT_FALSE(line.contains(QString::fromUtf8(personal))) << personal;
        // The phone number keeps only its last three digits and the e-mail becomes ***. Finding
        // this exact text shows that masking happened before the cut.
        EXPECT_TRUE(line.contains("*******678 hoặc gửi *** trước 17:00.")) << "masked, then cut";
    }
}

TEST_F(HostileNetworkTest, AMultiLineAnswerIsCutOnceAndItsNoteCountsTheAnswersCharactersNotShown) {
    // A pretty-printed province list of about 1 MB: each of its line breaks takes two characters once escaped.
    nlohmann::ordered_json provinces = nlohmann::ordered_json::array();
    // 5000 provinces, each with one district. Pretty-printed with an indent of 2, this comes to
    // about 1 MB spread over many lines.
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(i);
        const nlohmann::ordered_json district = {{"districtCode", n + "01"}, {"districtName", "Huyện Đông " + n}};
        provinces.push_back({{"provinceCode", n},
                             {"provinceName", "Tỉnh Số " + n},
                             {"districts", nlohmann::ordered_json::array({district})}});
    }
    const std::string body =
        nlohmann::ordered_json{{"status", "SUCCESS"}, {"data", {{"provinceInfos", provinces}}}}.dump(2);
    HostileServer server([body](HostileConnection& c) {
        if (c.readRequest())
            c.send(answerHead("200 OK", kJsonType + "Content-Length: " + std::to_string(body.size()) + "\r\n") + body);
    });
    pointAt(server);
    const qsizetype printedBefore = console.lines().size();
    (void)await(ApiHelper().get("user-api/static/province/find-all?hasBranch=true"));

    const QString tag = QStringLiteral("API_RESPONSE: ");
    QStringList answerLines;
    for (qsizetype i = printedBefore; i < console.lines().size(); ++i)
        if (console.lines()[i].startsWith(tag)) answerLines << console.lines()[i];
    ASSERT_EQ(answerLines.size(), 1);
    const QString& line = answerLines[0];
    EXPECT_LE(line.size(), Console::kMaxLineChars);
    EXPECT_EQ(line.count("more characters not shown]"), 1) << "cut once";
    const QRegularExpressionMatch note =
        QRegularExpression(QStringLiteral(" \\[\\.\\.\\. (\\d+) more characters not shown\\]$")).match(line);
    ASSERT_TRUE(note.hasMatch()) << line.right(200).toStdString();
    // The shown text is what lies between the tag and the note.
    const QString shown = line.mid(tag.size(), note.capturedStart() - tag.size());
    // The shown text must come within 256 characters of the bound, so the cut uses nearly the
    // whole line.
    EXPECT_GT(shown.size(), Console::kMaxLineChars - 256) << "the bound is used";
    const QString answer = QString::fromStdString(body);
    // Turns each escaped \n back into a real line break, so the shown text can be compared with
    // the body as it was sent.
    const QString shownAsSent = QString(shown).replace("\\n", "\n");
    ASSERT_TRUE(answer.startsWith(shownAsSent)) << "shown as it came";
    // The note counts characters of the raw answer. Each line break is two characters on screen
    // but one character here, so the count is the answer's size minus the unescaped shown text.
    EXPECT_EQ(note.captured(1).toLongLong(), answer.size() - shownAsSent.size());
}

}  // namespace
