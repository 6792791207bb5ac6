// The local onboarding back end for tests and the demo: HTTP on 127.0.0.1 and, with a
// certificate, HTTPS. Prints the address of each listener, then serves until SIGINT/SIGTERM.
#include <QGuiApplication>
#include <sys/socket.h>
#include <charconv>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "Artwork.h"
#include "Catalog.h"
#include "Onboarding.h"
#include "ReceivedBody.h"
#include "TestHooks.h"
#include "WireServer.h"

namespace {

struct Options {
    std::string host = "127.0.0.1";  // never reachable from other machines: the OTP is fixed
    int port = 8080;
    int tlsPort = -1;
    std::string tlsCert, tlsKey, otp = "123456";
    bool testHooks = false;
    bool httpOff = false;
    backend::CaptureUploads::Limits uploads;
};

void usage() {
    std::cerr << "usage: ekyc_backend [--port N|--no-http] [--tls-port N --tls-cert PEM --tls-key PEM]\n"
                 "                    [--otp CODE] [--max-upload-bytes N] [--max-video-side N] [--test-hooks]\n"
                 "  Listens on 127.0.0.1 only (default port 8080, OTP 123456); port 0 picks a free port.\n"
                 "  Each listener prints its address on a line of its own.\n"
                 "  An uploaded file may have up to 20971520 bytes (a front photo "
              << backend::CaptureUploads::kLargestEchoedPhoto
              << " at most, so that\n"
                 "  its answer, which carries it back, fits the module's 16 MiB) and a liveness video up to\n"
                 "  1920 pixels in width and in height (checked before it is decoded).\n";
}

// A number written in decimal digits only, from `low` to `high`.
long long number(const std::string& text, long long low, long long high, const char* what) {
    long long value = -1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text[0] == '-' || text[0] == '+' || error != std::errc() || stop != end || value < low ||
        value > high)
        throw std::invalid_argument(std::string("not ") + what + ": " + text);
    return value;
}

int portNumber(const std::string& text) { return static_cast<int>(number(text, 0, 65535, "a port number")); }

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument("missing value after " + arg);
            return argv[++i];
        };
        if (arg == "--port") o.port = portNumber(next());
        else if (arg == "--no-http") o.httpOff = true;
        else if (arg == "--tls-port") o.tlsPort = portNumber(next());
        else if (arg == "--tls-cert") o.tlsCert = next();
        else if (arg == "--tls-key") o.tlsKey = next();
        else if (arg == "--otp") o.otp = next();
        else if (arg == "--max-upload-bytes")
            o.uploads.maxBytes = static_cast<size_t>(number(next(), 1, 1LL << 30, "a size from 1 byte to 1 GiB"));
        else if (arg == "--max-video-side")
            o.uploads.maxVideoSide = static_cast<int>(number(next(), 16, 16384, "a side from 16 to 16384 pixels"));
        else if (arg == "--test-hooks") o.testHooks = true;
        else return false;
    }
    if (o.tlsPort >= 0 && (o.tlsCert.empty() || o.tlsKey.empty())) return false;
    if (o.otp.empty()) return false;
    return !(o.httpOff && o.tlsPort < 0);
}

// The call as the request's head gives it; a POST's body is read by its handler.
backend::Call toCall(const httplib::Request& request) {
    backend::Call call;
    call.method = request.method;
    call.path = request.path;
    call.query.insert(request.params.begin(), request.params.end());
    call.authorization = request.get_header_value("Authorization");
    return call;
}

void serve(httplib::Server& server, backend::Onboarding& onboarding, backend::TestHooks* hooks,
           const backend::CaptureUploads::Limits& uploads) {
    auto answer = [&onboarding, hooks](const backend::Call& call, httplib::Response& response) {
        std::optional<backend::Reply> reply;
        if (hooks) {
            reply = hooks->handle(call);
            if (!reply) {
                hooks->record(call, backend::WireServer::currentHead());
                reply = hooks->scripted(call);
            }
        }
        if (!reply) reply = onboarding.handle(call);
        response.status = reply->status;
        response.set_content(reply->body, reply->contentType.c_str());
    };
    // A form is refused while it is read once it passes the upload limit and room for its parts' heads;
    // an upload refused so gets the envelope that tells the customer what was too large.
    const backend::ReceivedBody::Bounds bodyBounds{.form = uploads.maxBytes + 64 * 1024};
    server.Get(".*", [answer](const httplib::Request& request, httplib::Response& response) {
        answer(toCall(request), response);
    });
    // A handler with a content reader, so that the library leaves the body to it; it is read from the
    // server's own connection instead.
    server.Post(".*", [answer, bodyBounds](const httplib::Request& request, httplib::Response& response,
                                           const httplib::ContentReader&) {
        backend::ReceivedBody body(bodyBounds);
        // A body refused while it was read is answered by the error handler, after the status it left.
        if (!body.read(request, response, backend::WireServer::currentBody())) return;
        backend::Call call = toCall(request);
        body.giveTo(call);
        answer(call, response);
    });
    const httplib::Server::HandlerWithResponse refuseOversized = [&onboarding](const httplib::Request& request,
                                                                                 httplib::Response& response) {
        if (response.status != 413) return httplib::Server::HandlerResponse::Unhandled;
        const backend::Reply reply = onboarding.oversized(toCall(request));
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(refuseOversized);
    // Address reuse only: with the library's default (SO_REUSEPORT) a second back end on the same
    // port would share its connections with the first instead of being refused.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(R"({"status":"FAIL","code":"SYS-500","message":"Hệ thống đang bận, vui lòng thử lại sau"})",
                             "application/json; charset=utf-8");
    });
}

int listenOn(httplib::Server& server, const std::string& host, int port) {
    if (port == 0) return server.bind_to_any_port(host);
    return server.bind_to_port(host, port) ? port : -1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        if (!parse(argc, argv, options)) {
            usage();
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        usage();
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);  // fonts for the card pictures

    // Signals are taken by sigwait below; the server threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const backend::Artwork artwork(backend::Catalog::instance().cardImageNames());
    // FFmpeg reads uploaded videos; what it would say of a broken one, the video check says in one line.
    av_log_set_level(AV_LOG_QUIET);
    backend::Onboarding onboarding({.otp = {.otp = options.otp}, .uploads = options.uploads}, artwork);
    std::unique_ptr<backend::TestHooks> hooks;
    if (options.testHooks) {
        hooks = std::make_unique<backend::TestHooks>();
        onboarding.setVideoCheckStarts([hooks = hooks.get()] { hooks->videoCheckStarts(); });
    }

    std::vector<std::unique_ptr<backend::WireServer>> servers;
    std::vector<std::string> addresses;
    try {
        if (!options.httpOff) {
            auto server = std::make_unique<backend::WireServer>();
            serve(*server, onboarding, hooks.get(), options.uploads);
            const int port = listenOn(*server, options.host, options.port);
            if (port < 0) throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port));
            addresses.push_back("http://" + options.host + ":" + std::to_string(port) + "/");
            servers.push_back(std::move(server));
        }
        if (options.tlsPort >= 0) {
            auto server = std::make_unique<backend::WireServer>(options.tlsCert, options.tlsKey);
            serve(*server, onboarding, hooks.get(), options.uploads);
            const int port = listenOn(*server, options.host, options.tlsPort);
            if (port < 0) throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.tlsPort));
            addresses.push_back("https://" + options.host + ":" + std::to_string(port) + "/");
            servers.push_back(std::move(server));
        }
    } catch (const std::exception& e) {
        std::cerr << "ekyc_backend: " << e.what() << "\n";
        return 1;
    }

    std::vector<std::thread> threads;
    for (auto& server : servers) threads.emplace_back([&server] { server->listen_after_bind(); });
    for (const std::string& address : addresses) std::printf("ekyc_backend listening on %s\n", address.c_str());
    std::printf("ekyc_backend OTP %s\n", options.otp.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    if (hooks) {
        hooks->releaseVideoChecks();
        hooks->releaseHeldAnswers();
    }
    for (auto& server : servers) server->stop();
    for (auto& thread : threads) thread.join();
    return 0;
}
