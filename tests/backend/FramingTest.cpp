// How the back end reads what arrives on a connection, over raw sockets: a request head is bounded
// (its lines, its fields, its size) and refused past a bound with 431; a head whose body's end is in
// doubt (a length that is not digits only, two lengths, chunked beside a length or another coding) or
// that is not strictly framed is refused with 400; a body past its bound (a form's, or a JSON body's
// own small one, declared whatever its size, or as it comes in chunks) with 413; a malformed chunk with
// 400. Each refusal closes its connection: nothing sent after it is read as a request. A slow client is
// dropped, and slow clients leave room for others.
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BackendCalls.h"
#include "RawClient.h"
#include "support/BackendProcess.h"

namespace ekyc::test {
namespace {

const std::string kRegister = "/user-api/lead-auth/public/api/register";
const std::string kLiveness = "/user-api/lead-auth/private/api/pid/liveness";
// Sent after each request of the table: it must never be answered.
const std::string kSmuggled = "GET /smuggled HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
// With --max-upload-bytes 100000 a form may have 100,000 bytes and 64 KiB for its parts' heads.
constexpr size_t kFormBound = 100'000 + 64 * 1024;

std::string request(const std::string& method, const std::string& path, const std::string& fields,
                    const std::string& body = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n" + body;
}

std::string jsonWithLength(const std::string& length) {
    return request("POST", kRegister, "Content-Type: application/json\r\nContent-Length: " + length + "\r\n", "{}") +
           kSmuggled;
}

std::string fields(int count, size_t valueBytes) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "X-Field-" + std::to_string(i) + ": " + std::string(valueBytes, 'v') + "\r\n";
    return text;
}

std::string chunked(const std::string& body) {
    std::string text;
    for (size_t at = 0; at < body.size(); at += 4096) {
        const std::string chunk = body.substr(at, 4096);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        text += size + chunk + "\r\n";
    }
    return text + "0\r\n\r\n";
}

// A form of one file of `size` bytes whose last bytes are a request.
std::string formEndingInARequest(size_t size) {
    std::string file(size - kSmuggled.size(), 'f');
    file += kSmuggled;
    return "--framing7\r\nContent-Disposition: form-data; name=\"file\"; filename=\"video.mp4\"\r\n\r\n" + file +
           "\r\n--framing7--\r\n";
}

const std::string kFormType = "Content-Type: multipart/form-data; boundary=framing7\r\n";

struct Framed {
    const char* name;
    std::string bytes;  // sent at once
    int status;         // of the one answer
    const char* code;   // of its envelope, when it has one
};

void PrintTo(const Framed& f, std::ostream* out) { *out << f.name; }

class FramingTest : public testing::TestWithParam<Framed> {};

TEST_P(FramingTest, IsAnsweredOnceAndItsConnectionClosed) {
    const Framed& framed = GetParam();
    BackendProcess backend({"--port", "0", "--otp", kTestOtp, "--max-upload-bytes", "100000"});
    ASSERT_TRUE(backend.isRunning());
    const int port = QUrl(backend.httpBase()).port();
    {
        RawClient warmUp(port);  // a thread of the server has answered once before the measure
        ASSERT_EQ(warmUp.exchange(request("GET", "/tutorial", "")), 200);
    }
    backend.reset();
    backend.resetPeakMemory();
    const double resident = backend.memoryMiB("VmRSS"), addressSpace = backend.memoryMiB("VmPeak");

    RawClient client(port);
    ASSERT_TRUE(client.connected());
    client.send(framed.bytes);
    EXPECT_EQ(client.readAnswer(), framed.status) << client.answerHead() << client.answerBody().substr(0, 300);
    if (*framed.code) {
        EXPECT_NE(client.answerBody().find(std::string("\"code\":\"") + framed.code + "\""), std::string::npos)
            << client.answerBody();
    }
    EXPECT_NE(client.answerHead().find("Connection: close\r\n"), std::string::npos) << client.answerHead();
    EXPECT_TRUE(client.closedWithoutMore()) << "the connection went on after the answer";

    EXPECT_TRUE(backend.requestsTo("smuggled").empty()) << "what followed was read as a request";
    EXPECT_LT(backend.memoryMiB("VmHWM") - resident, 16) << "the back end's peak memory rose";
    EXPECT_LT(backend.memoryMiB("VmPeak") - addressSpace, 1024) << "the back end reserved a large address space";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FramingTest,
    testing::Values(
        // Heads past a bound.
        Framed{"RequestLineOverItsBound", request("GET", "/" + std::string(9'000, 'a'), ""), 431, ""},
        Framed{"FieldLineOverItsBound", request("GET", "/tutorial", fields(1, 9'000)), 431, ""},
        Framed{"OneFieldTooMany", request("GET", "/tutorial", fields(101, 4)), 431, ""},
        Framed{"HeadOverItsBound", request("GET", "/tutorial", fields(5, 7'000)), 431, ""},
        Framed{"HeadThatNeverEnds", "GET /" + std::string(1 << 20, 'a'), 431, ""},
        // Heads whose body's end is in doubt.
        Framed{"LengthOfLetters", jsonWithLength("abc"), 400, ""},
        Framed{"LengthWithAPlus", jsonWithLength("+2"), 400, ""},
        Framed{"LengthFollowedByLetters", jsonWithLength("2abc"), 400, ""},
        Framed{"LengthListedTwice", jsonWithLength("2, 2"), 400, ""},
        Framed{"NegativeLength", jsonWithLength("-2"), 400, ""},
        Framed{"EmptyLength", jsonWithLength(""), 400, ""},
        Framed{"TwoLengthsThatDiffer", jsonWithLength("2\r\nContent-Length: 40"), 400, ""},
        Framed{"TwoEqualLengths", jsonWithLength("2\r\nContent-Length: 2"), 400, ""},
        // Its chunks end before its length does.
        Framed{
            "ChunkedBesideALength",
            request("POST", kRegister, "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n") + kSmuggled,
            400, ""},
        Framed{"AnotherCodingBeforeChunked",
               request("POST", kRegister, "Transfer-Encoding: gzip, chunked\r\n", chunked("{}")) + kSmuggled, 400, ""},
        Framed{
            "ChunkedTwice",
            request("POST", kRegister, "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", chunked("{}")) +
                kSmuggled,
            400, ""},
        // Heads not strictly framed.
        Framed{"SpaceBeforeAColon", jsonWithLength("2\r\nContent-Length : 40"), 400, ""},
        Framed{"FoldedField", jsonWithLength("2\r\nX-Folded: a\r\n Content-Length: 40"), 400, ""},
        Framed{"BareLineFeeds", "POST " + kRegister + " HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 2\n\n{}", 400, ""},
        Framed{"ControlCharacterInAValue", jsonWithLength("2\r\nX-Note: a\x01z"), 400, ""},
        // Bodies past their bound, the rest of which holds a request.
        Framed{"ChunkedFormPastItsBound",
               request("POST", kRegister, kFormType + "Transfer-Encoding: chunked\r\n",
                       chunked(formEndingInARequest(kFormBound + 200'000))),
               413, "REQ-413"},
        Framed{"ChunkedJsonPastItsBound",
               request("POST", kRegister, "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n",
                       chunked("\"" + std::string(70'000, 'j') + "\"" + kSmuggled)),
               413, "REQ-413"},
        Framed{"DeclaredJsonPastItsBound",
               request("POST", kRegister, "Content-Type: application/json\r\nContent-Length: 70000\r\n",
                       "\"" + std::string(70'000 - 2 - kSmuggled.size(), 'j') + "\"" + kSmuggled),
               413, "REQ-413"},
        // A declared length past the bound, refused before anything is reserved for it.
        Framed{"FormDeclaringATerabyte", request("POST", kLiveness, kFormType + "Content-Length: 1000000000000\r\n"),
               200, "KYC-04"},
        Framed{"FormDeclaringFourGigabytes", request("POST", kLiveness, kFormType + "Content-Length: 4000000000\r\n"),
               200, "KYC-04"},
        Framed{"FormDeclaringMoreThan64Bits",
               request("POST", kLiveness, kFormType + "Content-Length: 99999999999999999999999\r\n"), 200, "KYC-04"},
        Framed{"JsonDeclaringATerabyte",
               request("POST", kRegister, "Content-Type: application/json\r\nContent-Length: 1000000000000\r\n"), 413,
               "REQ-413"},
        // Chunks not framed as they must be.
        Framed{"ChunkWithoutItsLineBreak",
               request("POST", kRegister, "Transfer-Encoding: chunked\r\n", "2\r\n{}XX\r\n0\r\n\r\n") + kSmuggled, 400,
               ""},
        Framed{"ChunkSizeOfLetters",
               request("POST", kRegister, "Transfer-Encoding: chunked\r\n", "zz\r\n{}\r\n0\r\n\r\n") + kSmuggled, 400,
               ""},
        Framed{"ChunkSizeLineOverItsBound",
               request("POST", kRegister, "Transfer-Encoding: chunked\r\n",
                       "2;" + std::string(4'000, 'e') + "\r\n{}\r\n0\r\n\r\n") +
                   kSmuggled,
               400, ""},
        Framed{"TrailerOverItsBound",
               request("POST", kRegister, "Transfer-Encoding: chunked\r\n",
                       "2\r\n{}\r\n0\r\n" + fields(1'000, 4) + "\r\n") +
                   kSmuggled,
               400, ""},
        // A body read whole, but refused for what it holds.
        Framed{"FormWithoutItsClosingDelimiter",
               request("POST", kLiveness, kFormType + "Content-Length: 100\r\n",
                       formEndingInARequest(100).substr(0, 100)) +
                   kSmuggled,
               400, ""},
        // A body the call does not read.
        Framed{"GetWithABody",
               request("GET", "/tutorial", "Content-Length: " + std::to_string(kSmuggled.size()) + "\r\n", kSmuggled),
               200, ""}),
    [](const testing::TestParamInfo<Framed>& info) { return std::string(info.param.name); });

// Within every bound, a head is answered and its connection kept for the next request.
TEST(BackendFraming, AHeadWithinItsBoundsKeepsItsConnection) {
    BackendProcess backend({"--port", "0", "--otp", kTestOtp});
    ASSERT_TRUE(backend.isRunning());
    RawClient client(QUrl(backend.httpBase()).port());
    // The request line, 98 fields, one line of 8 KiB with its CRLF: 31 KiB in all.
    const std::string head =
        request("GET", "/tutorial", fields(97, 200) + "X-Long: " + std::string(8 * 1024 - 10, 'l') + "\r\n");
    ASSERT_LT(head.size(), 32u * 1024);
    EXPECT_EQ(client.exchange(head), 200) << client.answerHead();
    EXPECT_EQ(client.exchange(request("GET", "/tutorial", "")), 200);
}

// A JSON body nested deeper than the back end reads is not parsed: the call answers as to a body that
// is not JSON, though every member it needs is there. One level less is read.
TEST(BackendJsonBody, NestedPastItsDepthIsNotRead) {
    BackendProcess backend({"--port", "0", "--otp", kTestOtp});
    ASSERT_TRUE(backend.isRunning());
    const auto registration = [](int depth) {
        nlohmann::ordered_json nested = nlohmann::ordered_json::array();
        for (int level = 2; level < depth; ++level) nested = nlohmann::ordered_json::array({nested});
        return nlohmann::ordered_json{{"phone", "0934000555"},
                                      {"pid", "036200055555"},
                                      {"channel", "MOBILE_YQM/android"},
                                      {"partnerCode", "P"},
                                      {"note", nested}};
    };
    BackendCalls calls(backend.httpBase());
    const Answer deepest = calls.post(kRegister, registration(16));
    EXPECT_EQ(deepest.code(), "LEAD-01") << deepest.body.dump();
    const Answer tooDeep = calls.post(kRegister, registration(17));
    EXPECT_EQ(tooDeep.status, 400);
    EXPECT_EQ(tooDeep.code(), "REQ-400") << tooDeep.body.dump();
}

// A client that sends its head a byte at a time, slower than any request comes, is dropped before it
// has sent it all (it would take 100 s).
TEST(BackendSlowClients, OneThatTricklesItsHeadIsDropped) {
    BackendProcess backend({"--port", "0", "--otp", kTestOtp});
    ASSERT_TRUE(backend.isRunning());
    RawClient client(QUrl(backend.httpBase()).port());
    const std::string head = request("GET", "/tutorial", "X-Slow: " + std::string(2'000, 's') + "\r\n");
    size_t sent = 0;
    while (sent < head.size() && !client.answeredOrClosed() && client.send(head.substr(sent, 1)) == 1) {
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(sent, head.size()) << "the whole head came before the client was dropped";
    EXPECT_EQ(client.readAnswer(), 408);
}

// Sixteen clients that stall in their heads, each holding a thread of the server until it drops them,
// leave room for another: it is answered while they are all still held.
TEST(BackendSlowClients, SixteenOfThemLeaveRoomForAnother) {
    BackendProcess backend({"--port", "0", "--otp", kTestOtp});
    ASSERT_TRUE(backend.isRunning());
    const int port = QUrl(backend.httpBase()).port();
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 16; ++i) {
        stalled.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(stalled.back()->connected());
        stalled.back()->send("GET /tutorial HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Sta");
    }
    RawClient other(port);
    EXPECT_EQ(other.exchange(request("GET", "/tutorial", "")), 200);
    int dropped = 0;
    for (const auto& client : stalled) dropped += client->answeredOrClosed() ? 1 : 0;
    EXPECT_EQ(dropped, 0) << "the other client was answered only once stalled ones had been dropped";
}

}  // namespace
}  // namespace ekyc::test
