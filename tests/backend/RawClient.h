#pragma once
// A client on one connection of its own to the local back end, writing exactly the bytes it is given
// (in pieces of a chosen size) and reading answers as they come: for what the module's client never
// sends.
#include <cstddef>
#include <string>

namespace ekyc::test {

class RawClient {
public:
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    // Writes `bytes` in pieces of `piece` bytes; gives how many went before the connection failed.
    std::size_t send(const std::string& bytes, std::size_t piece = std::string::npos);

    // Reads the next answer (its head's Content-Length says how long); gives its status, or 0 when
    // none came whole.
    int readAnswer();
    // The head and the body of the last answer read.
    const std::string& answerHead() const { return answerHead_; }
    const std::string& answerBody() const { return answerBody_; }

    // Sends `request` in writes of `piece` bytes and reads its answer; gives its status, or 0.
    int exchange(const std::string& request, std::size_t piece = std::string::npos);

    // Everything the server sends until it closes the connection (only a hang lasts 30 s).
    std::string readToClose();
    // Waits for the server to close the connection (only a hang lasts 30 s): true when it closed it
    // without sending anything more.
    bool closedWithoutMore();
    // Whether the server has answered or closed the connection, without waiting.
    bool answeredOrClosed();

private:
    int fd_ = -1;
    std::string received_;  // past the last answer read
    std::string answerHead_, answerBody_;
};

}  // namespace ekyc::test
