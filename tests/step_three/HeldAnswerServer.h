#pragma once
// A local HTTP server on real sockets that holds every request until the test releases an answer for
// it: the test decides, one request at a time, which answer arrives when.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ekyc::test {

class HeldAnswerServer {
public:
    HeldAnswerServer();
    ~HeldAnswerServer();
    HeldAnswerServer(const HeldAnswerServer&) = delete;
    HeldAnswerServer& operator=(const HeldAnswerServer&) = delete;

    // "http://127.0.0.1:PORT/"
    QString base() const;
    // Requests to `path` (no leading slash, no query) read whole so far, and those still unanswered.
    int received(const std::string& path) const;
    int held(const std::string& path) const;
    // Answers the oldest held request to `path` with `status` and the JSON `body`; false when none is held.
    bool release(const std::string& path, int status, const std::string& body);

private:
    struct Request {
        std::string path;
        bool released = false;
        std::string answer;
    };
    void serve();
    void answer(int fd);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::deque<std::shared_ptr<Request>> held_;
    std::map<std::string, int> received_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace ekyc::test
