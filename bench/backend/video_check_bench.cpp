// The local back end's check of uploaded liveness videos, measured from outside: starts the back end,
// signs a lead in with its identity document, then uploads crafted files whose boxes declare far more
// than they hold, or carry what FFmpeg reads for as long as the file asks (and, for comparison, an
// honest recording), one at a time and four at once. Prints for each the answers, the time until the
// last answer and the back end's peak memory growth (VmHWM over VmRSS before, its high-water mark reset
// through /proc/<pid>/clear_refs), beside the goal: any file answered within 0.5 s, with 50 MB of peak
// growth at most, 100 MB for four at once, and never "SUCCESS" for a file that declares more than it
// holds. Each file gets a back end of its own, warmed up with the honest recording. Nothing fails on
// time.
//
// How to run: cmake --build build/rel --target video_check_bench && build/rel/bench/backend/video_check_bench
//             [path of another ekyc_backend to measure, or ""] [part of the files' names, to measure those only]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BackendChild.h"
#include "CraftedVideo.h"

namespace {

using bench::Backend;

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr double kMostMs = 500, kMostGrowthOne = 50, kMostGrowthFour = 100;

struct Reply {
    int status = 0;
    Json body;
};

// One request on a connection of its own, read to its close.
Reply exchange(int port, const std::string& method, const std::string& path, const std::string& headers,
               const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect");
    const std::string request = method + " /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may answer and close before it has read everything
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    char chunk[16 * 1024];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    Reply reply;
    if (answer.size() > 12) reply.status = std::atoi(answer.c_str() + 9);
    const size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd != std::string::npos) reply.body = Json::parse(answer.substr(headEnd + 4), nullptr, false);
    return reply;
}

class Lead {
public:
    explicit Lead(int port) : port_(port) {
        const Json person{
            {"phone", "0934000888"}, {"pid", "036200088888"}, {"channel", "MOBILE_YQM/android"}, {"partnerCode", "P"}};
        const Reply registered = post("user-api/lead-auth/public/api/register", person);
        Json confirmation = person;
        confirmation["sessionToConfirmed"] = registered.body["data"].value("sessionToConfirmed", "");
        confirmation["otp"] = "123456";
        token_ = post("user-api/lead-auth/public/api/confirmOTP", confirmation).body["data"].value("jwt", "");
        if (token_.empty()) throw std::runtime_error("the lead did not sign in");
        const std::string picture = "\xFF\xD8\xFF\xE0" + std::string(1000, 'j');
        for (const char* side : {"front", "back"})
            if (upload(std::string("user-api/lead-auth/private/api/pid/") + side, picture).body.value("code", "") !=
                "00")
                throw std::runtime_error(std::string("the document's ") + side + " was refused");
    }

    Reply liveness(const std::string& video) const {
        return upload("user-api/lead-auth/private/api/pid/liveness", video);
    }

private:
    Reply post(const std::string& path, const Json& body) const {
        return exchange(port_, "POST", path, "Content-Type: application/json\r\n", body.dump());
    }
    Reply upload(const std::string& path, const std::string& bytes) const {
        const std::string boundary = "benchboundary7d1f";
        const std::string body = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"upload\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n" +
                                 bytes + "\r\n--" + boundary + "--\r\n";
        return exchange(
            port_, "POST", path,
            "Authorization: Bearer " + token_ + "\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n",
            body);
    }

    int port_;
    std::string token_;
};

struct Round {
    std::vector<Reply> replies;
    double ms = 0, growthMB = 0;
};

// `count` uploads of `video` at once, each on a thread and a connection of its own.
Round uploadAtOnce(const Backend& backend, const Lead& lead, const std::string& video, int count) {
    backend.resetPeak();
    const double before = backend.statusMB("VmRSS:");
    Round round;
    round.replies.resize(static_cast<size_t>(count));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] { round.replies[static_cast<size_t>(i)] = lead.liveness(video); });
    for (std::thread& thread : threads) thread.join();
    round.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    round.growthMB = backend.statusMB("VmHWM:") - before;
    return round;
}

std::string answers(const Round& round) {
    std::string text;
    for (const Reply& reply : round.replies) {
        const std::string code =
            reply.body.is_object() ? reply.body.value("status", "?") + " " + reply.body.value("code", "?") : "none";
        if (text.find(code) == std::string::npos) text += (text.empty() ? "" : ", ") + code;
    }
    return text;
}

std::string figures(const Round& round, double mostGrowth) {
    char line[160];
    std::snprintf(line, sizeof line, "%-16s %8.1f ms (<= %.0f)  %+8.1f MB (<= %.0f)", answers(round).c_str(), round.ms,
                  kMostMs, round.growthMB, mostGrowth);
    return line;
}

struct Shape {
    const char* name;
    std::function<QByteArray()> make;
    // False for a recording, and for a recording with an extra the check has FFmpeg leave unread: each
    // is answered as the recording it is.
    bool declaresMore = true;
};

QByteArray small(int streams = 1, int pictures = 1) {
    return ekyc::test::craftedH264Mp4({64, 64}, {64, 64}, streams, pictures, true);
}

// The back end's default upload limit, less room for the form around the file.
constexpr std::size_t kUploadLimit = 20 * 1024 * 1024 - 1024;

std::string fileBytes(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("cannot read ") + path);
    return file.readAll().toStdString();
}

// `recording` with a 'free' box after its boxes that brings it to `size` bytes.
QByteArray paddedTo(const std::string& recording, std::size_t size) {
    const std::size_t padding = size - recording.size();
    std::string box(padding, '\0');
    for (int i = 0; i < 4; ++i) box[static_cast<std::size_t>(i)] = static_cast<char>(padding >> (24 - 8 * i) & 0xFF);
    box.replace(4, 4, "free");
    return QByteArray::fromStdString(recording + box);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ekyc::test;
    const std::string program = argc > 1 && argv[1][0] != '\0' ? argv[1] : EKYC_BACKEND_EXECUTABLE;
    const std::string only = argc > 2 ? argv[2] : "";
    const std::vector<Shape> shapes{
        {"honest recording, 300 pictures", [] { return QByteArray::fromStdString(fileBytes(EKYC_FACE_VIDEO)); }, false},
        {"the same, padded to the upload limit", [] { return paddedTo(fileBytes(EKYC_FACE_VIDEO), kUploadLimit); }, false},
        {"20M samples in sizes and chunks", [] { return declaringSamples(small(), 20'000'000); }},
        {"6 streams of 3M samples", [] { return declaringSamples(small(6), 3'000'000); }},
        {"4 streams of 3M samples", [] { return declaringSamples(small(4), 3'000'000); }},
        {"fragment run of 20M samples",
         [] {
             return declaringFragmentSamples(craftedFragmentedH264Mp4({64, 64}, 1), 20'000'000);
         }},
        {"compressed movie, 256 MB inflated", [] { return withCompressedMovie(small(), 256u << 20); }},
        {"20,000 edits over 300 pictures", [] { return withEdits(small(1, 300), 20'000); }},
        {"50,000 metadata keys", [] { return withMetadataKeys(small(), 50'000); }},
        {"sync groups, 200M without bytes", [] { return withEmptySyncGroups(small(), 200'000'000); }},
        {"2.6M empty boxes", [] { return withEmptyBoxes(small(), 2'600'000); }},
        {"a title of 20 MB", [] { return withLongTitle(small(), kUploadLimit - 8 * 1024); }},
        {"chapters: 20,000 x 300 samples", [] { return withChapterReferences(small(2, 300), 20'000); }},
        {"fragment index of 700,000 entries",
         [] {
             return withFragmentIndexAtTheEnd(craftedFragmentedH264Mp4({64, 64}, 30), 700'000);
         },
         false},
        {"1920x1920 pictures never shown",
         [] {
             return craftedH264Mp4({1920, 1920}, {1920, 1920}, 1, 300, false);
         }},
    };
    try {
        const std::string warmUp = fileBytes(EKYC_FACE_VIDEO);
        std::printf("%-34s %8s  %-58s | %s\n", "file", "bytes", "one at a time: answer, time, peak growth",
                    "four at once");
        bool succeeded = false;
        for (const Shape& shape : shapes) {
            if (std::string(shape.name).find(only) == std::string::npos) continue;
            const QByteArray made = shape.make();
            const std::string video(made.constData(), static_cast<size_t>(made.size()));
            const Backend backend(program);
            const Lead lead(backend.port());
            lead.liveness(warmUp);
            const Round one = uploadAtOnce(backend, lead, video, 1);
            const Round four = uploadAtOnce(backend, lead, video, 4);
            std::printf("%-34s %8zu  %s | %s\n", shape.name, video.size(), figures(one, kMostGrowthOne).c_str(),
                        figures(four, kMostGrowthFour).c_str());
            std::fflush(stdout);
            for (const Round* round : {&one, &four})
                for (const Reply& reply : round->replies)
                    succeeded |=
                        shape.declaresMore && reply.body.is_object() && reply.body.value("status", "") == "SUCCESS";
        }
        std::printf("a file declaring more than it holds answered \"SUCCESS\": %s (goal: never)\n",
                    succeeded ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "video_check_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
