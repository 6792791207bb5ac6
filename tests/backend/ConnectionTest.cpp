// The back end's connections: an answer's head and body leave at once, so that a request on a
// kept-alive connection is not held up by the client's delayed acknowledgement; and a body that
// arrives in many small writes, a form's parts or JSON, reaches the calls whole and in order, with the
// connection kept for the next request.
#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RawClient.h"
#include "support/BackendProcess.h"

namespace ekyc::test {
namespace {

TEST(BackendConnection, SendsWithoutDelayOnAKeptAliveConnection) {
    BackendProcess backend({"--port", "0", "--otp", kTestOtp});
    ASSERT_TRUE(backend.isRunning());
    backend.reset();
    // One manager: its second request goes on the connection of the first.
    QNetworkAccessManager manager;
    for (int i = 0; i < 2; ++i) {
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(backend.httpBase() + "tutorial")));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(reply->isFinished());
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete reply;
    }
    const std::vector<nlohmann::json> requests = backend.requestsTo("tutorial");
    ASSERT_EQ(requests.size(), 2u);
    for (const nlohmann::json& request : requests) EXPECT_EQ(request.value("noDelay", false), true) << request.dump();
}

struct FormPart {
    std::string name, fileName, contentType, content;
};

struct PiecedBody {
    const char* name;
    std::vector<FormPart> parts;  // a multipart form of these, in this order; none: `json` is the body
    std::string json;
    size_t piece;  // bytes a write
};

void PrintTo(const PiecedBody& b, std::ostream* out) { *out << b.name; }

// `size` bytes of every value, in an order that does not repeat every 256.
std::string everyByte(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

std::string hex(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

const std::string kFormPath = "/user-api/lead-auth/private/api/pid/liveness";
const std::string kNextPath = "/user-api/lead-auth/private/api/get-lead";

class PiecedBodyTest : public testing::TestWithParam<PiecedBody> {};

TEST_P(PiecedBodyTest, ReachesTheCallWholeAndLeavesTheConnectionForTheNextRequest) {
    const PiecedBody& sent = GetParam();
    BackendProcess backend({"--port", "0", "--otp", kTestOtp});
    ASSERT_TRUE(backend.isRunning());
    backend.reset();
    const std::string boundary = "pieced7c2e";
    std::string body = sent.json;
    for (const FormPart& part : sent.parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.fileName.empty()) body += "; filename=\"" + part.fileName + "\"";
        body += "\r\n";
        if (!part.contentType.empty()) body += "Content-Type: " + part.contentType + "\r\n";
        body += "\r\n" + part.content + "\r\n";
    }
    if (!sent.parts.empty()) body += "--" + boundary + "--\r\n";
    const std::string type =
        sent.parts.empty() ? "application/json" : "multipart/form-data; boundary=" + boundary;

    RawClient client(QUrl(backend.httpBase()).port());
    ASSERT_TRUE(client.connected());
    // No lead signs in: each call is refused, after its body was read.
    EXPECT_EQ(client.exchange("POST " + kFormPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
                                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                              sent.piece),
              401);
    EXPECT_EQ(client.exchange("GET " + kNextPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", sent.piece), 401);

    const nlohmann::json journal = backend.journal();
    ASSERT_EQ(journal.size(), 2u) << journal.dump().substr(0, 2000);
    EXPECT_EQ(journal[1]["target"], kNextPath);
    const nlohmann::json& call = journal[0];
    EXPECT_EQ(call["target"], kFormPath);
    EXPECT_EQ(call["bodySize"], sent.json.size());
    EXPECT_TRUE(call["body"] == sent.json) << "the body differs from the one sent";
    ASSERT_EQ(call["uploads"].size(), sent.parts.size());
    for (size_t i = 0; i < sent.parts.size(); ++i) {
        SCOPED_TRACE(sent.parts[i].name);
        const nlohmann::json& upload = call["uploads"][i];
        EXPECT_EQ(upload["name"], sent.parts[i].name);
        EXPECT_EQ(upload["fileName"], sent.parts[i].fileName);
        EXPECT_EQ(upload["contentType"], sent.parts[i].contentType);
        EXPECT_EQ(upload["size"], sent.parts[i].content.size());
        EXPECT_TRUE(upload["contentHex"] == hex(sent.parts[i].content)) << "the part's bytes differ from those sent";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PiecedBodyTest,
    testing::Values(
        PiecedBody{"AFileInSmallWrites", {{"file", "liveness.mp4", "file/mp4", everyByte(40'000, 0)}}, "", 97},
        // Its opening delimiter among them, split after each of its bytes.
        PiecedBody{"AFileInOneByteWrites", {{"file", "front.jpeg", "file/jpeg", everyByte(600, 5)}}, "", 1},
        PiecedBody{"TwoPartsInTheOrderSent",
                   {{"side", "", "", "front"}, {"file", "front.jpeg", "file/jpeg", everyByte(9'000, 3)}},
                   "",
                   1'000},
        PiecedBody{"AnEmptyPartBetweenTwo",
                   {{"file", "a.jpeg", "file/jpeg", everyByte(5'000, 1)},
                    {"note", "", "", ""},
                    {"file", "b.jpeg", "file/jpeg", everyByte(6'000, 2)}},
                   "",
                   333},
        PiecedBody{"JsonInSmallWrites", {}, R"({"note":")" + std::string(30'000, 'n') + R"("})", 97}),
    [](const testing::TestParamInfo<PiecedBody>& info) { return std::string(info.param.name); });

// A body sent in chunks declares no length: it is bounded as it comes, and the server stops reading it
// once it passes the bound instead of holding all of it.
TEST(BackendConnection, StopsReadingAChunkedBodyOnceItPassesTheBound) {
    BackendProcess backend({"--port", "0", "--otp", kTestOtp, "--max-upload-bytes", "100000"});
    ASSERT_TRUE(backend.isRunning());
    RawClient client(QUrl(backend.httpBase()).port());
    ASSERT_TRUE(client.connected());
    const std::string head = "POST " + kFormPath +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=chunked9\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n";
    ASSERT_EQ(client.send(head, head.size()), head.size());
    std::string chunk = "--chunked9\r\nContent-Disposition: form-data; name=\"file\"; filename=\"video.mp4\"\r\n\r\n";
    chunk.resize(64 * 1024, 'v');
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    std::string chunks;
    for (int i = 0; i < 64; ++i) chunks += size + chunk + "\r\n";  // 4 MiB, no last chunk
    // With the bound the server closes the connection after some 100 KB, long before 64 MiB have gone.
    size_t sent = 0;
    for (int round = 0; round < 16 && sent == chunks.size() * size_t(round); ++round) sent += client.send(chunks, chunks.size());
    EXPECT_LT(sent, 16 * chunks.size()) << "the server read all of a chunked body 640 times its bound";
    // And it goes on answering.
    RawClient next(QUrl(backend.httpBase()).port());
    ASSERT_TRUE(next.connected());
    EXPECT_EQ(next.exchange("GET " + kNextPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 4096), 401);
}

}  // namespace
}  // namespace ekyc::test
