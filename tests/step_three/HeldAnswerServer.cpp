/*
 * Runs a loopback HTTP server. An acceptor thread polls the listening socket and starts one thread
 * per connection. Each connection reads one request, counts it under its path, and parks a Request
 * in held_ until release marks it with a finished response or the destructor sets stopping_.
 * release picks the oldest unreleased request for a path, builds its status line, headers and
 * body, and wakes all waiters; only the thread whose request was marked sends. mutex_ guards
 * held_, received_ and the Request fields.
 */
#include "HeldAnswerServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/HostileServer.h"

namespace ekyc::test {
namespace {

// "POST /a/b?x=1 HTTP/1.1" gives "a/b".
std::string pathOf(const std::string& head) {
    // Takes the text between the first space and the next space or '?', without one leading slash:
    // "POST /a/b?x=1 HTTP/1.1" gives start 4 and end 9, so the target is "/a/b" and the result is
    // "a/b". A head with no space gives an empty path.
    const size_t start = head.find(' ');
    if (start == std::string::npos) return {};
    const size_t end = head.find_first_of(" ?", start + 1);
    std::string target = head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    if (!target.empty() && target.front() == '/') target.erase(0, 1);
    return target;
}

// Only 200 gets "OK"; every other status uses the same reason text.
std::string reason(int status) { return status == 200 ? "OK" : "Status"; }

}  // namespace

HeldAnswerServer::HeldAnswerServer() {
    listener_ = listenOnLoopback(port_, "held-answer server");
    acceptor_ = std::thread([this] { serve(); });
}

HeldAnswerServer::~HeldAnswerServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    // The acceptor is joined first, because it alone appends to connections_; after that the list
    // no longer changes while it is joined.
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listener_);
}

QString HeldAnswerServer::base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

int HeldAnswerServer::received(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = received_.find(path);
    return it == received_.end() ? 0 : it->second;
}

int HeldAnswerServer::held(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(held_.begin(), held_.end(),
                             [&](const auto& request) { return request->path == path && !request->released; }));
}

bool HeldAnswerServer::release(const std::string& path, int status, const std::string& body) {
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(held_.begin(), held_.end(),
                                     [&](const auto& request) { return request->path == path && !request->released; });
        // False when every request to the path is already answered or none arrived.
        if (it == held_.end()) return false;
        (*it)->released = true;
        (*it)->answer = answerHead(std::to_string(status) + " " + reason(status),
                                   "Content-Type: application/json; charset=utf-8\r\nConnection: close\r\n"
                                   "Content-Length: " + std::to_string(body.size()) + "\r\n") +
                        body;
    }
    released_.notify_all();
    return true;
}

void HeldAnswerServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms timeout lets the loop check stopping_ again even when no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        // Each connection waits on its own thread, so later requests are read while earlier ones are held.
        connections_.emplace_back([this, fd] { answer(fd); });
    }
}

void HeldAnswerServer::answer(int fd) {
    HostileConnection connection(fd, stopping_, requests_);
    if (connection.readRequest()) {
        auto request = std::make_shared<Request>();
        request->path = pathOf(connection.head());
        {
            std::unique_lock lock(mutex_);
            ++received_[request->path];
            held_.push_back(request);
            // Parks this connection until release marks its own request or the server stops.
            released_.wait(lock, [&] { return request->released || stopping_; });
            // Each connection removes its own entry, so held() and release no longer see it.
            held_.erase(std::find(held_.begin(), held_.end(), request));
        }
        // A request still unreleased at shutdown gets no answer; the socket is just closed.
        if (request->released) connection.send(request->answer);
    }
    ::close(fd);
}

}  // namespace ekyc::test
