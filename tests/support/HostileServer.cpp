/*
 * Serves loopback connections on a thread of its own, one at a time: each accepted socket is
 * wrapped in a HostileConnection and passed to the behaviour, and the next connection waits in the
 * listen backlog until that behaviour returns. Every blocking step, whether reading, writing,
 * pausing or accepting, polls in short slices and checks the shared stopping_ flag, so the
 * destructor can set that flag and join the thread. Counters are atomics that the server thread
 * updates and the test thread reads.
 */
#include "support/HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace ekyc::test {
namespace {
// The length of one poll slice, which bounds how long a stop takes to be seen.
constexpr int kPollMs = 50;
}

bool HostileConnection::readRequest() {
    std::string data;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    size_t expected = 0;
    while (!stopping_) {
        // The request is whole once the head, its 4-byte blank line and Content-Length body bytes
        // are in: with headEnd 100 and expected 10, that is 114 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + expected) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // Zero means the client closed the connection, and a negative value means an error.
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string lower = data.substr(0, headEnd);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const size_t at = lower.find("\r\ncontent-length:");
            // The match needs the CRLF before the header name, which always holds because the
            // request line comes first; stoul skips the spaces after the colon.
            if (at != std::string::npos) expected = std::stoul(lower.substr(at + 17));
        }
    }
    if (stopping_) return false;
    head_ = data.substr(0, headEnd);
    // Bytes after the body, such as a pipelined second request, are dropped.
    body_ = data.substr(headEnd + 4, expected);
    ++requests_;
    return true;
}

bool HostileConnection::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !stopping_) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) return false;
        // MSG_NOSIGNAL makes a vanished peer produce an error here instead of a SIGPIPE that would
        // end the test binary.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
        // Partial writes are counted as they happen, so sent() shows progress even when the client
        // stops reading.
        sent_ += n;
    }
    return done == bytes.size();
}

bool HostileConnection::pause(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
        // A client that has gone shows as readable with nothing to read.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) > 0) {
            char probe;
            // Peeking does not consume request bytes; only the end of the stream returns 0.
            if (::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return false;
        }
    }
    return !stopping_;
}

void HostileConnection::reset() {
    // Linger on with a zero timeout makes close send a reset and discard unsent data.
    const linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd_);
    // Marks the socket as already closed, so the end-of-connection cleanup in serve does not close
    // it a second time.
    resetDone_ = true;
}

void HostileConnection::limitSendBuffer(int bytes) { ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes); }

int listenOnLoopback(int& port, const char* who) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is read before close, which could change it.
        const std::string cause = std::strerror(errno);
        if (listener >= 0) ::close(listener);
        throw std::runtime_error(std::string(who) + ": " + cause);
    }
    port = ntohs(address.sin_port);
    return listener;
}

HostileServer::HostileServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
    listener_ = listenOnLoopback(port_, "hostile server");
    // The thread starts only after the listener exists, so serve never polls an invalid socket.
    thread_ = std::thread([this] { serve(); });
}

HostileServer::~HostileServer() {
    // The loops see the flag within one poll slice, but a behaviour that blocks outside these
    // calls delays the join.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

QString HostileServer::base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

void HostileServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        ++accepted_;
        HostileConnection connection(fd, stopping_, requests_);
        struct Counting {
            HostileServer& server;
            HostileConnection& connection;
            // Runs when the behaviour returns; connection is declared before counting, so it is
            // still alive here.
            ~Counting() {
                server.bytesSent_ += connection.sent_;
                if (!connection.resetDone_) ::close(connection.fd_);
                ++server.ended_;
            }
        } counting{*this, connection};
        behaviour_(connection);
        (void)counting;
    }
}

// answerHead("200 OK", "Content-Length: 2\r\n") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 2\r\n\r\n"; each header line has to bring its own CRLF.
std::string answerHead(const std::string& statusLine, const std::string& headers) {
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "\r\n";
}

}  // namespace ekyc::test
