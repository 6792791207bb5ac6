#pragma once
// One client's connection, plain or TLS, read through a fixed buffer. A request must come, and its
// answer leave, at a least pace: a client that stalls or trickles is dropped within seconds instead of
// holding one of the server's threads for as long as it likes.
#include <openssl/ssl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace backend {

// A few seconds' allowance, then a least average rate: a transfer that started at `start` and has
// moved `bytes` is late once the time passes `due(bytes)`.
class Pace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAllowance{3'000};
    static constexpr std::uint64_t kLeastBytesPerSecond = 256 * 1024;

    void start() { start_ = Clock::now(); }
    Clock::time_point due(std::uint64_t bytes) const {
        return start_ + kAllowance + std::chrono::milliseconds(bytes * 1000 / kLeastBytesPerSecond);
    }

private:
    Clock::time_point start_ = Clock::now();
};

class Connection {
public:
    Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}

    int fd() const { return fd_; }

    // Waits up to `idle` for the first byte of a next request, in short slices while `serving()` holds.
    bool awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& serving);
    // The request's bytes and its answer's are paced from now.
    void startRequest();

    // Bytes received and not yet taken; when there are none, receives more first. Empty when the client
    // closed, failed or fell behind the pace.
    std::string_view available();
    void take(std::size_t count);

    // Sends all of `bytes`, at the pace; false when the client does not take them.
    bool send(std::string_view bytes);

    // Whether the client was dropped for falling behind the pace.
    bool tooSlow() const { return tooSlow_; }

    // Ends the connection (the caller closes the socket). After an answer that refused the request,
    // `lingering` bytes at most: sends nothing more, then reads and drops what the client still sends,
    // for a bounded time, so that closing does not reset the connection before the client has read the
    // answer. Nothing read here is ever taken as a request.
    void end(std::uint64_t lingering = 0);

private:
    bool receive();
    // Waits for `events` until `due`; false when the time passed first (or the socket failed).
    bool waitUntil(short events, Pace::Clock::time_point due);

    int fd_;
    SSL* ssl_;
    std::array<char, 16 * 1024> buffer_{};
    std::size_t begin_ = 0, end_ = 0;
    Pace reading_, writing_;
    std::uint64_t read_ = 0, written_ = 0;
    bool writingStarted_ = false;
    bool tooSlow_ = false;
};

}  // namespace backend
