#include "WireServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace backend {
namespace {

thread_local RawHead currentRawHead;

constexpr int kReadTimeoutMs = 10'000;
constexpr int kWriteTimeoutMs = 10'000;
constexpr int kKeepAliveTimeoutMs = 5'000;
constexpr int kKeepAliveMaxRequests = 100;

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

void describe(int fd, bool remote, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int r = remote ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (r != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// A buffered socket stream that keeps every byte handed to the parser, so the request head
// can be recovered as sent.
class RecordingStream final : public httplib::Stream {
public:
    RecordingStream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}

    bool is_readable() const override {
        if (position_ < buffer_.size()) return true;
        if (ssl_ && SSL_pending(ssl_) > 0) return true;
        return waitFor(fd_, POLLIN, kReadTimeoutMs);
    }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (position_ >= buffer_.size()) {
            if (!is_readable()) return -1;
            char chunk[16 * 1024];
            const ssize_t n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return n < 0 ? -1 : 0;
            buffer_.assign(chunk, static_cast<size_t>(n));
            position_ = 0;
        }
        const size_t n = std::min(size, buffer_.size() - position_);
        std::memcpy(ptr, buffer_.data() + position_, n);
        if (recording_) record_.append(ptr, n);
        position_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        size_t done = 0;
        while (done < size) {
            if (!is_writable()) return -1;
            const ssize_t n = ssl_ ? SSL_write(ssl_, ptr + done, static_cast<int>(size - done))
                                   : ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) return -1;
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { describe(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { describe(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

    bool hasBuffered() const { return position_ < buffer_.size() || (ssl_ && SSL_pending(ssl_) > 0); }
    void startRecording() {
        record_.clear();
        recording_ = true;
    }
    // Stops recording once the head is complete; the body is not kept.
    std::string takeRecord() {
        recording_ = false;
        return std::move(record_);
    }

private:
    int fd_;
    SSL* ssl_;
    std::string buffer_;
    size_t position_ = 0;
    bool recording_ = false;
    std::string record_;
};

RawHead parseHead(const std::string& record) {
    RawHead head;
    const size_t end = record.find("\r\n\r\n");
    const std::string text = record.substr(0, end == std::string::npos ? record.size() : end);
    size_t lineStart = 0;
    bool first = true;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        if (first) {
            head.requestLine = line;
            const size_t a = line.find(' ');
            const size_t b = line.rfind(' ');
            if (a != std::string::npos && b > a) head.target = line.substr(a + 1, b - a - 1);
            first = false;
        } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) ++valueStart;
            head.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        lineStart = lineEnd + 2;
    }
    return head;
}

}  // namespace

WireServer::WireServer() = default;

WireServer::WireServer(const std::string& certificateFile, const std::string& keyFile) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_) throw std::runtime_error("cannot create a TLS context");
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(context_, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context_) != 1) {
        SSL_CTX_free(context_);
        context_ = nullptr;
        throw std::runtime_error("cannot load the TLS certificate " + certificateFile + " with key " + keyFile);
    }
}

WireServer::~WireServer() {
    if (context_) SSL_CTX_free(context_);
}

const RawHead& WireServer::currentHead() { return currentRawHead; }

bool WireServer::process_and_close_socket(socket_t sock) {
    // An answer leaves as two writes, head and body: with Nagle's algorithm the body would wait for
    // the client's delayed acknowledgement of the head, some 40 ms on every kept-alive request.
    const int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    int noDelay = 0;
    socklen_t noDelaySize = sizeof noDelay;
    ::getsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, &noDelaySize);
    SSL* ssl = nullptr;
    bool ok = true;
    if (context_) {
        timeval timeout{kReadTimeoutMs / 1000, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ssl = SSL_new(context_);
        if (!ssl || SSL_set_fd(ssl, sock) != 1 || SSL_accept(ssl) != 1) ok = false;
    }
    if (ok) {
        RecordingStream stream(sock, ssl);
        for (int remaining = kKeepAliveMaxRequests; remaining > 0; --remaining) {
            // Wait for the next request in short slices so that stop() is not held up.
            bool ready = stream.hasBuffered();
            for (int waited = 0; !ready && waited < kKeepAliveTimeoutMs && svr_sock_ != INVALID_SOCKET; waited += 100)
                ready = waitFor(sock, POLLIN, 100);
            if (!ready || svr_sock_ == INVALID_SOCKET) break;
            stream.startRecording();
            bool closed = false;
            ok = process_request(stream, remaining == 1, closed, [&](httplib::Request& request) {
                currentRawHead = parseHead(stream.takeRecord());
                currentRawHead.noDelay = noDelay != 0;
                request.ssl = ssl;
            });
            if (!ok || closed) break;
        }
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace backend
