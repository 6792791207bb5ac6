#pragma once
// Hooks for the client's tests, enabled with --test-hooks only: a journal of every request
// as it arrived (target, headers in order, body, multipart parts, whether its connection sends
// without delay) and scripted answers.
//   GET  /__test/journal   the journal as a JSON array
//   POST /__test/reset     clears the journal and the scripted answers
//   POST /__test/fault     {"method","path","status","contentType","body" or "bodyHex","times","delayMs"}:
//                          the next `times` matching requests get this answer instead
#include <mutex>
#include <optional>
#include <vector>

#include "Onboarding.h"
#include "WireServer.h"

namespace backend {

class TestHooks {
public:
    // The answer of a hook path, or none when `call` is not for the hooks.
    std::optional<Reply> handle(const Call& call);
    void record(const Call& call, const RawHead& head);
    // A scripted answer for `call`, if one is waiting (after its delay).
    std::optional<Reply> scripted(const Call& call);

private:
    struct Fault {
        std::string method, path;
        Reply reply;
        int times = 1;
        int delayMs = 0;
    };
    std::mutex mutex_;
    Json journal_ = Json::array();
    std::vector<Fault> faults_;
};

}  // namespace backend
