#pragma once
// A local HTTP server that misbehaves on purpose, on real sockets: each connection is handed to a
// behaviour that reads the request and answers as it likes (or not at all). Runs on its own thread,
// so a behaviour may block in writes while the client under test runs its event loop.
#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace ekyc::test {

// A socket listening on 127.0.0.1 at a port the system picks (written to `port`); throws, naming `who`.
int listenOnLoopback(int& port, const char* who);

class HostileConnection {
public:
    HostileConnection(int fd, const std::atomic<bool>& stopping, std::atomic<int>& requests)
        : fd_(fd), stopping_(stopping), requests_(requests) {}

    // Reads one whole request (head and Content-Length body); false when the client went first.
    bool readRequest();
    const std::string& head() const { return head_; }
    const std::string& body() const { return body_; }

    // Writes all of `bytes`; false once the client has gone (or the server stops).
    bool send(const std::string& bytes);
    // Bytes of answer written so far.
    long long sent() const { return sent_; }
    // Waits for `ms`, or less when the server stops; false when it stops.
    bool pause(int ms);
    // Ends the connection with a reset instead of an orderly close.
    void reset();
    // Keeps the kernel's send buffer of this connection near `bytes`, so that what the client takes
    // shows in `sent()`.
    void limitSendBuffer(int bytes);

private:
    int fd_;
    const std::atomic<bool>& stopping_;
    std::atomic<int>& requests_;
    std::string head_, body_;
    long long sent_ = 0;
    bool resetDone_ = false;

    friend class HostileServer;
};

class HostileServer {
public:
    using Behaviour = std::function<void(HostileConnection&)>;

    explicit HostileServer(Behaviour behaviour);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // "http://127.0.0.1:PORT/"
    QString base() const;
    // Whole requests read by behaviours.
    int requests() const { return requests_; }
    // Answer bytes written on all connections, counted when each connection ends.
    long long bytesSent() const { return bytesSent_; }
    // Connections that have ended.
    int connectionsEnded() const { return ended_; }
    // Connections taken, whether or not a whole request came on them.
    int connectionsAccepted() const { return accepted_; }

private:
    void serve();

    Behaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> ended_{0};
    std::atomic<int> accepted_{0};
    std::atomic<long long> bytesSent_{0};
    std::thread thread_;
};

// The head of an HTTP/1.1 answer with the given status line and extra header lines.
std::string answerHead(const std::string& statusLine, const std::string& headers = {});

}  // namespace ekyc::test
