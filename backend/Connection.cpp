/*
 * Reads and writes one client socket, plain or through an SSL object, holding each request and its
 * answer to the least rate that the two Pace members set. awaitRequest waits between requests,
 * startRequest restarts the pacing, and available and take expose the unread span of the fixed
 * buffer, which receive refills only once it is empty. send writes an answer and end closes the
 * connection down. waitUntil serves reading, writing and lingering alike: once a deadline passes
 * it sets tooSlow_, after which receive fails and end skips the lingering.
 */
#include "Connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace backend {
namespace {

// The slice between checks of `serving()`, so that a server stopping is noticed within this time.
constexpr std::chrono::milliseconds kIdleSlice{100};
// Upper bound on the time spent draining a refused client.
constexpr std::chrono::milliseconds kLingering{2'000};

}  // namespace

bool Connection::awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& serving) {
    // Bytes already in the buffer, or already decrypted inside OpenSSL, count as a waiting
    // request, because polling the socket would not see them.
    if (begin_ < end_ || (ssl_ && SSL_pending(ssl_) > 0)) return true;
    // With idle at 5000 ms, this makes at most 50 polls of 100 ms each.
    for (std::chrono::milliseconds waited{0}; waited < idle && serving(); waited += kIdleSlice) {
        pollfd p{fd_, POLLIN, 0};
        // Checks `serving()` again, so that a stop during the last slice still wins over the
        // arrived bytes.
        if (::poll(&p, 1, static_cast<int>(kIdleSlice.count())) > 0) return serving();
    }
    return false;
}

void Connection::startRequest() {
    reading_.start();
    read_ = 0;
    written_ = 0;
    writingStarted_ = false;
}

std::string_view Connection::available() {
    // The buffer is only refilled once all of it is taken, because receive overwrites it from the
    // start.
    if (begin_ == end_ && !receive()) return {};
    return {buffer_.data() + begin_, end_ - begin_};
}

void Connection::take(std::size_t count) { begin_ += std::min(count, end_ - begin_); }

bool Connection::receive() {
    if (tooSlow_) return false;
    // Decrypted bytes already held by OpenSSL are read at once, since the socket may stay silent.
    const bool decrypted = ssl_ && SSL_pending(ssl_) > 0;
    // The deadline grows with the bytes read so far: after 512 KiB it is the start plus 3 s of
    // allowance plus 2 s.
    if (!decrypted && !waitUntil(POLLIN, reading_.due(read_))) return false;
    const ssize_t n = ssl_ ? SSL_read(ssl_, buffer_.data(), static_cast<int>(buffer_.size()))
                           : ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (n <= 0) return false;
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    read_ += end_;
    return true;
}

bool Connection::send(std::string_view bytes) {
    if (!writingStarted_) {
        writing_.start();
        writingStarted_ = true;
    }
    while (!bytes.empty()) {
        if (!waitUntil(POLLOUT, writing_.due(written_))) return false;
        // Never blocks past the pace: a plain socket takes what fits now (TLS is bounded by the socket's
        // own send timeout).
        const ssize_t n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                               : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full socket buffer on the non-blocking send goes back to waitUntil for POLLOUT instead
        // of failing.
        if (n < 0 && !ssl_ && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        written_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool Connection::waitUntil(short events, Pace::Clock::time_point due) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Pace::Clock::now()).count();
        if (left <= 0) {
            tooSlow_ = true;
            return false;
        }
        pollfd p{fd_, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1'000)));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

void Connection::end(std::uint64_t lingering) {
    if (ssl_) SSL_shutdown(ssl_);
    // A client that fell behind the pace is cut off at once, with no draining.
    if (lingering == 0 || tooSlow_) return;
    ::shutdown(fd_, SHUT_WR);
    // Dropped as they come, still encrypted on a TLS connection.
    const auto due = Pace::Clock::now() + kLingering;
    for (std::uint64_t dropped = 0; dropped < lingering && waitUntil(POLLIN, due);) {
        const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
        if (n <= 0) return;
        dropped += static_cast<std::uint64_t>(n);
    }
}

}  // namespace backend
