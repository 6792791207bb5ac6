#include "WireServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "Connection.h"
#include "RequestBody.h"

namespace backend {
namespace {

thread_local RawHead currentRawHead;
thread_local RequestBody* currentRequestBody = nullptr;

constexpr std::chrono::milliseconds kKeepAlive{5'000};
constexpr int kKeepAliveMaxRequests = 100;
// A TLS handshake, and each of its connection's reads and writes below the pace, take no longer.
constexpr int kTlsStepSeconds = 3;
// After a refusal, the rest of a body of declared length is read and dropped up to this much (an upload
// over the limit, whose client reads the answer once it has sent it all); otherwise up to a little.
constexpr std::uint64_t kMostLingeringBody = 64u << 20;
constexpr std::uint64_t kLingering = 1u << 20;

std::uint64_t lingeringAfter(const RequestBody& body) {
    const std::optional<std::uint64_t> unread = body.unread();
    return unread && *unread <= kMostLingeringBody ? std::max(*unread, kLingering) : kLingering;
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

// What the HTTP library reads of a request: its checked head, and nothing after it. It writes the
// answer through the connection.
class HeadStream final : public httplib::Stream {
public:
    HeadStream(std::string_view head, Connection& connection) : head_(head), connection_(connection) {}

    bool is_readable() const override { return position_ < head_.size(); }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, head_.size() - position_);
        std::memcpy(ptr, head_.data() + position_, n);
        position_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        return connection_.send({ptr, size}) ? static_cast<ssize_t>(size) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        describe(connection_.fd(), true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        describe(connection_.fd(), false, ip, port);
    }
    socket_t socket() const override { return connection_.fd(); }

private:
    std::string_view head_;
    size_t position_ = 0;
    Connection& connection_;
};

// The answer to a head the library never sees.
void refuse(Connection& connection, int status) {
    const char* reason = status == 431 ? "Request Header Fields Too Large"
                         : status == 408 ? "Request Timeout"
                                         : "Bad Request";
    connection.send("HTTP/1.1 " + std::to_string(status) + " " + reason +
                    "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

}  // namespace

WireServer::WireServer() { configure(); }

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
    configure();
}

WireServer::~WireServer() {
    if (context_) SSL_CTX_free(context_);
}

void WireServer::configure() {
    new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // The answer to a request whose body was not read whole says that its connection closes.
    set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        if (!currentRequestBody || currentRequestBody->whole()) return;
        response.headers.erase("Keep-Alive");
        if (!response.has_header("Connection")) response.set_header("Connection", "close");
    });
}

const RawHead& WireServer::currentHead() { return currentRawHead; }

RequestBody& WireServer::currentBody() { return *currentRequestBody; }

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
        timeval timeout{kTlsStepSeconds, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ssl = SSL_new(context_);
        if (!ssl || SSL_set_fd(ssl, sock) != 1 || SSL_accept(ssl) != 1) ok = false;
    }
    {
        Connection connection(sock, ssl);
        connection.end(ok ? serve(connection, ssl, noDelay != 0) : 0);
    }
    if (ssl) SSL_free(ssl);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

std::uint64_t WireServer::serve(Connection& connection, SSL* ssl, bool noDelay) {
    for (int remaining = kKeepAliveMaxRequests; remaining > 0; --remaining) {
        // Waits for the next request in short slices so that stop() is not held up.
        if (!connection.awaitRequest(kKeepAlive, [this] { return svr_sock_ != INVALID_SOCKET; })) return 0;
        connection.startRequest();
        RequestHead head;
        switch (head.read(connection)) {
            case RequestHead::Outcome::complete: break;
            case RequestHead::Outcome::tooLarge: refuse(connection, 431); return kLingering;
            case RequestHead::Outcome::malformed: refuse(connection, 400); return kLingering;
            case RequestHead::Outcome::cut:
                if (connection.tooSlow() && head.started()) refuse(connection, 408);
                return 0;
        }
        currentRawHead = head.raw();
        currentRawHead.noDelay = noDelay;
        RequestBody body(connection, head.framing());
        currentRequestBody = &body;
        HeadStream stream(head.text(), connection);
        bool closed = false;
        const bool answered =
            process_request(stream, remaining == 1, closed, [ssl](httplib::Request& request) { request.ssl = ssl; });
        currentRequestBody = nullptr;
        // Whatever follows a body not read whole is never read as a request.
        if (!body.whole()) return lingeringAfter(body);
        if (!answered || closed) return 0;
    }
    return 0;
}

}  // namespace backend
