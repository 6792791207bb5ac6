// Requests on one kept-alive connection to the local back end, as the module's client makes them one
// after another: starts the back end on a free port, sends a small GET 21 times over one plain TCP
// connection (the first opens it and is not counted) and prints each round trip after the first, their
// median and their maximum (goal: a median under 5 ms). Nothing fails on time.
//
// How to run: cmake --build build/rel --target keepalive_bench && build/rel/bench/backend/keepalive_bench [requests]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "BackendChild.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sends one request and reads its whole answer (its head's Content-Length says how long).
void exchange(int fd, const std::string& request) {
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        throw std::runtime_error("send");
    std::string answer;
    char chunk[16 * 1024];
    size_t headEnd = std::string::npos, length = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) throw std::runtime_error("the connection closed");
        answer.append(chunk, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = answer.find("\r\n\r\n")) != std::string::npos) {
            const size_t field = answer.find("Content-Length: ");
            if (field == std::string::npos || field > headEnd) throw std::runtime_error("no Content-Length");
            length = std::strtoul(answer.c_str() + field + std::strlen("Content-Length: "), nullptr, 10);
        }
        if (headEnd != std::string::npos && answer.size() >= headEnd + 4 + length) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    try {
        const bench::Backend backend(EKYC_BACKEND_EXECUTABLE);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // As the module's client: its own segments leave at once.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(backend.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
        const std::string request = "GET /tutorial HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
        exchange(fd, request);  // opens the connection
        std::vector<double> ms;
        for (int i = 0; i < requests; ++i) {
            const auto t0 = Clock::now();
            exchange(fd, request);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            std::printf("request %2d  %7.3f ms\n", i + 2, ms.back());
        }
        ::close(fd);
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                                : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
        std::printf("%d requests on one kept-alive connection: median %.3f ms, max %.3f ms (goal: median < 5 ms)\n",
                    requests, median, sorted.back());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keepalive_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
