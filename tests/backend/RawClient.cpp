/*
 * Drives one loopback TCP connection by hand for tests. The send method writes bytes in chosen
 * pieces. The readAnswer method cuts one answer's head and body out of received_ by its
 * Content-Length, and leaves any later bytes there for the next call. The readToClose,
 * closedWithoutMore and answeredOrClosed methods read the same buffer and socket to tell how the
 * server ended the connection. A failed connect leaves fd_ at -1.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace ekyc::test {

RawClient::RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // Receive and send time out after 30 seconds, so a server that never answers fails the call
    // instead of hanging the test.
    timeval hang{30, 0};  // only a hang lasts this long
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &hang, sizeof hang);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &hang, sizeof hang);
    // On a failed connect the descriptor is closed and fd_ is set to -1, which connected() reports
    // and the destructor skips.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t RawClient::send(const std::string& bytes, std::size_t piece) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, std::min(piece, bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

int RawClient::readAnswer() {
    std::size_t headEnd = std::string::npos, length = 0;
    char chunk[16 * 1024];
    for (;;) {
        // "Content-Length: " is 16 characters, hence the +16. The header must sit inside the head,
        // or the answer counts as none.
        if (headEnd == std::string::npos && (headEnd = received_.find("\r\n\r\n")) != std::string::npos) {
            const std::size_t at = received_.find("Content-Length: ");
            if (at == std::string::npos || at > headEnd) return 0;
            length = std::strtoul(received_.c_str() + at + 16, nullptr, 10);
        }
        // With the head ending at offset 100 and a length of 5, this waits for 100 + 4 + 5 = 109
        // bytes.
        if (headEnd != std::string::npos && received_.size() >= headEnd + 4 + length) break;
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        received_.append(chunk, static_cast<std::size_t>(n));
    }
    answerHead_ = received_.substr(0, headEnd + 4);
    answerBody_ = received_.substr(headEnd + 4, length);
    received_.erase(0, headEnd + 4 + length);
    // The status code starts at offset 9, after "HTTP/1.1 ".
    return answerHead_.size() > 12 ? std::atoi(answerHead_.c_str() + 9) : 0;
}

int RawClient::exchange(const std::string& request, std::size_t piece) {
    if (send(request, piece) < request.size()) return 0;
    return readAnswer();
}

std::string RawClient::readToClose() {
    char chunk[16 * 1024];
    for (ssize_t n; (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0;)
        received_.append(chunk, static_cast<std::size_t>(n));
    return std::exchange(received_, {});
}

bool RawClient::closedWithoutMore() {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // A reset counts as a close. Any bytes received, including ones left over from earlier
        // reads, make the result false.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return received_.empty();
        if (n < 0) return false;
        received_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool RawClient::answeredOrClosed() {
    char byte;
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Peeks at one byte without waiting. Waiting data, an orderly close (0) or any error other
    // than EAGAIN all count as answered or closed.
    return n >= 0 || errno != EAGAIN;
}

}  // namespace ekyc::test
