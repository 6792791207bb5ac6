#pragma once
// cpp-httplib server that handles its own sockets (plain or TLS) so that each handler can
// see the request head exactly as it arrived: header names, their order and the raw target.
#include <httplib.h>
#include <openssl/ssl.h>

#include <string>
#include <utility>
#include <vector>

namespace backend {

struct RawHead {
    std::string requestLine;
    std::string target;  // as sent, before any decoding or normalising
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    bool noDelay = false;  // the connection's socket sends each write at once (TCP_NODELAY)
};

class WireServer : public httplib::Server {
public:
    // Plain HTTP.
    WireServer();
    // HTTPS with a PEM certificate chain and private key; throws std::runtime_error.
    WireServer(const std::string& certificateFile, const std::string& keyFile);
    ~WireServer() override;

    bool isTls() const { return context_ != nullptr; }

    // The head of the request being handled on the calling thread.
    static const RawHead& currentHead();

private:
    bool process_and_close_socket(socket_t sock) override;

    SSL_CTX* context_ = nullptr;
};

}  // namespace backend
