#pragma once
// cpp-httplib server that handles its own connections (plain or TLS). Each request's head is read
// within fixed bounds and checked strictly before the library parses it, from that head alone; so each
// handler sees the head exactly as it arrived (header names, their order, the raw target). A body is
// read by its handler through currentBody(), never by the library, and a connection goes on to a next
// request only once the body before it was read whole: one refused is answered and its connection closed.
#include <httplib.h>
#include <openssl/ssl.h>

#include <cstdint>
#include <string>

#include "RequestHead.h"

namespace backend {

class Connection;
class RequestBody;

class WireServer : public httplib::Server {
public:
    // A client that stalls or trickles holds a thread until the pace drops it: with this many, a
    // handful of them leave as many threads again to everyone else.
    static constexpr int kThreads = 32;

    // Plain HTTP.
    WireServer();
    // HTTPS with a PEM certificate chain and private key; throws std::runtime_error.
    WireServer(const std::string& certificateFile, const std::string& keyFile);
    ~WireServer() override;

    bool isTls() const { return context_ != nullptr; }

    // The head of the request being handled on the calling thread.
    static const RawHead& currentHead();
    // Its body, to be read by its handler.
    static RequestBody& currentBody();

private:
    void configure();
    bool process_and_close_socket(socket_t sock) override;
    // Answers the connection's requests until it must close; gives how many bytes to linger for when it
    // closes on a refusal.
    std::uint64_t serve(Connection& connection, SSL* ssl, bool noDelay);

    SSL_CTX* context_ = nullptr;
};

}  // namespace backend
