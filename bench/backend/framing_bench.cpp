// The local back end under hostile heads and bodies, measured from outside: for each case a back end of
// its own, one client (or a handful) sending the case, and meanwhile another client making a normal call
// (the province list, on a connection of its own) every 50 ms. Prints for each case what the hostile
// client got (its answer, or when it was dropped), the normal calls' slowest and median answer times, the
// back end's peak memory growth (VmHWM over VmRSS before, its high-water mark reset through
// /proc/<pid>/clear_refs) and what it still held after the case (VmRSS), beside the goal: +50 MB and 1 s.
// Nothing fails on time.
//
// How to run: cmake --build build/bench --target framing_bench && build/bench/bench/backend/framing_bench
//             [path of another ekyc_backend to measure, or ""] [part of the cases' names, to measure those only]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BackendChild.h"
#include "RawClient.h"

namespace {

using ekyc::test::RawClient;
using Clock = std::chrono::steady_clock;

constexpr double kMostGrowthMB = 50, kMostAnswerMs = 1'000;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The statuses of the answers in `bytes`, in order ("431", "413 404").
std::string statuses(const std::string& bytes) {
    std::string found;
    for (size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos; at = bytes.find("HTTP/1.1 ", at + 1))
        found.append(found.empty() ? "" : " ").append(bytes, at + 9, 3);
    return found.empty() ? "none" : found;
}

// Another client's normal calls, one every 50 ms on a connection of its own, while a case runs.
class NormalCalls {
public:
    explicit NormalCalls(int port) : thread_([this, port] { run(port); }) {}
    ~NormalCalls() { stop(); }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::vector<double> ms() const { return ms_; }
    int failed() const { return failed_; }

private:
    void run(int port) {
        const std::string request =
            "GET /user-api/static/province/find-all?hasBranch=true HTTP/1.1\r\n"
            "Host: 127.0.0.1\r\nConnection: close\r\n\r\n";
        while (!stopping_) {
            const auto start = Clock::now();
            RawClient client(port);
            if (client.connected() && client.exchange(request) == 200) ms_.push_back(msSince(start));
            else ++failed_;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::atomic<bool> stopping_{false};
    std::vector<double> ms_;
    int failed_ = 0;
    std::thread thread_;
};

// What one hostile client did and got.
using Hostile = std::function<std::string(int port)>;

// Sends `head` then `filler` bytes of `fill` in 64 KiB writes until the server stops taking them; then its answers.
std::string flood(int port, const std::string& head, size_t filler, const std::string& fill) {
    RawClient client(port);
    const auto start = Clock::now();
    size_t sent = 0;
    if (client.send(head) == head.size()) {
        std::string block;
        while (block.size() < 64 * 1024) block += fill;
        while (sent < filler) {
            const std::string piece = block.substr(0, std::min(block.size(), filler - sent));
            if (client.send(piece) < piece.size()) break;
            sent += piece.size();
        }
    }
    const std::string answer = client.readToClose();
    char line[160];
    std::snprintf(line, sizeof line, "%s, %.0f of %.0f MiB taken, %.1f s", statuses(answer).c_str(),
                  static_cast<double>(std::min(sent, filler)) / (1 << 20), static_cast<double>(filler) / (1 << 20),
                  msSince(start) / 1000);
    return line;
}

// Sends `head`, then a byte of `trickle` every 50 ms (none when empty) until the server drops the connection.
std::string slow(int port, const std::string& head, const std::string& trickle) {
    RawClient client(port);
    const auto start = Clock::now();
    bool open = client.send(head) == head.size();
    for (size_t i = 0; open && !trickle.empty(); i = (i + 1) % trickle.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        open = client.send(trickle.substr(i, 1)) == 1 && msSince(start) < 30'000;
    }
    const std::string answer = client.readToClose();
    char line[96];
    std::snprintf(line, sizeof line, "%s, dropped after %.1f s", statuses(answer).c_str(), msSince(start) / 1000);
    return line;
}

// `count` of the same hostile client at once; what the first got.
Hostile times(int count, Hostile one) {
    return [count, one](int port) {
        std::vector<std::string> got(static_cast<size_t>(count));
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) threads.emplace_back([&, i] { got[static_cast<size_t>(i)] = one(port); });
        for (std::thread& thread : threads) thread.join();
        return std::to_string(count) + " x " + got.front();
    };
}

std::string send(int port, const std::string& bytes) {
    RawClient client(port);
    client.send(bytes);
    return statuses(client.readToClose());
}

std::string chunkedTo(const std::string& path, const std::string& type, const std::string& body) {
    std::string text = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
                       "\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += 64 * 1024) {
        const std::string chunk = body.substr(at, 64 * 1024);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        text += size + chunk + "\r\n";
    }
    return text + "0\r\n\r\n";
}

const std::string kRegister = "/user-api/lead-auth/public/api/register";
const std::string kLiveness = "/user-api/lead-auth/private/api/pid/liveness";
const std::string kFormType = "multipart/form-data; boundary=bench7";
const std::string kSmuggled = "GET /smuggled-after-413 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string declaring(const std::string& path, const std::string& type, const std::string& length) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type + "\r\nContent-Length: " + length +
           "\r\n\r\n";
}

struct Case {
    const char* name;
    Hostile hostile;
};

std::vector<Case> cases() {
    constexpr size_t MiB = 1 << 20;
    const std::string eightKiBLines = [] {
        std::string line = "X-Endless: " + std::string(8 * 1024 - 13, 'e') + "\r\n";
        return line;
    }();
    return {
        {"head without a line break, 128 MiB", [](int port) { return flood(port, "GET /", 128 * MiB, "a"); }},
        {"4 heads without a line break, 256 MiB each",
         times(4, [](int port) { return flood(port, "GET /", 256 * MiB, "a"); })},
        {"endless 8 KiB header lines, 236 MiB",
         [eightKiBLines](int port) {
             return flood(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", 236 * MiB, eightKiBLines);
         }},
        {"chunked form 200,000 bytes past its bound, a request in its tail",
         [](int port) {
             std::string form = "--bench7\r\nContent-Disposition: form-data; name=\"file\"; filename=\"v.mp4\"\r\n\r\n";
             form += std::string(20 * MiB + 64 * 1024 + 200'000, 'v') + kSmuggled + "\r\n--bench7--\r\n";
             return send(port, chunkedTo(kRegister, kFormType, form));
         }},
        {"Content-Length: abc, a request as its body",
         [](int port) {
             return send(port, declaring(kRegister, "application/json", "abc") +
                                   "GET /smuggled HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
         }},
        {"JSON of 20 MiB of '[' to register",
         [](int port) {
             const std::string json(20 * MiB, '[');
             return send(port, declaring(kRegister, "application/json", std::to_string(json.size())) + json);
         }},
        {"Content-Length 10^12, nothing after",
         [](int port) { return send(port, declaring(kLiveness, kFormType, "1000000000000")); }},
        {"Content-Length 4*10^9, nothing after",
         [](int port) { return send(port, declaring(kLiveness, kFormType, "4000000000")); }},
        {"8 bodies declaring 20 MB, a byte every 50 ms",
         times(8, [](int port) { return slow(port, declaring(kLiveness, kFormType, "20000000"), "--bench7\r\n"); })},
        {"16 bodies declaring 20 MB, a byte every 50 ms",
         times(16, [](int port) { return slow(port, declaring(kLiveness, kFormType, "20000000"), "--bench7\r\n"); })},
        {"16 declared bodies that never come",
         times(16, [](int port) { return slow(port, declaring(kLiveness, kFormType, "20000000"), ""); })},
        {"16 heads that stall", times(16, [](int port) { return slow(port, "GET /tutorial HTTP/1.1\r\nHo", ""); })},
        {"16 heads trickled, a byte every 50 ms",
         times(16, [](int port) { return slow(port, "GET /tutorial HTTP/1.1\r\n", "X-Slow: s\r\n"); })},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 && argv[1][0] != '\0' ? argv[1] : EKYC_BACKEND_EXECUTABLE;
    const std::string only = argc > 2 ? argv[2] : "";
    try {
        std::printf("%-62s | %-44s | %-30s | %s\n", "hostile client(s)", "what it got",
                    "normal calls meanwhile", "peak growth, held after");
        bool withinGoal = true;
        for (const Case& c : cases()) {
            if (std::string(c.name).find(only) == std::string::npos) continue;
            const bench::Backend backend(program);
            // The server has answered once before the measure.
            RawClient(backend.port()).exchange("GET /tutorial HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            backend.resetPeak();
            const double before = backend.statusMB("VmRSS:");
            NormalCalls normal(backend.port());
            const std::string got = c.hostile(backend.port());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few calls after it, too
            normal.stop();
            const double growth = backend.statusMB("VmHWM:") - before, held = backend.statusMB("VmRSS:") - before;
            std::vector<double> ms = normal.ms();
            std::sort(ms.begin(), ms.end());
            const double slowest = ms.empty() ? 0 : ms.back(), median = ms.empty() ? 0 : ms[ms.size() / 2];
            char calls[64];
            std::snprintf(calls, sizeof calls, "%3zu, max %7.1f ms, med %5.1f ms%s", ms.size(), slowest, median,
                          normal.failed() ? " FAILED" : "");
            std::printf("%-62s | %-44s | %-30s | %+7.1f MB, %+7.1f MB\n", c.name, got.c_str(), calls, growth, held);
            std::fflush(stdout);
            withinGoal = withinGoal && growth <= kMostGrowthMB && slowest <= kMostAnswerMs && normal.failed() == 0;
        }
        std::printf("every case within +%.0f MB of peak growth, every normal call answered within %.0f ms: %s\n",
                    kMostGrowthMB, kMostAnswerMs, withinGoal ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "framing_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
