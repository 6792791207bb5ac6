#pragma once
// Hooks for the client's tests, enabled with --test-hooks only: a journal of every request
// as it arrived (target, headers in order, body, multipart parts, whether its connection sends
// without delay) and scripted answers.
//   GET  /__test/journal   the journal as a JSON array
//   POST /__test/reset     clears the journal and the scripted answers
//   POST /__test/fault     {"method","path","status","contentType","body" or "bodyHex","times","delayMs",
//                          "held"}: the next `times` matching requests get this answer instead; a held
//                          one waits until it is released (a minute at most)
//   POST /__test/release   {"path"}: the oldest held answer to `path` goes, or the next one to come;
//                          reset lets every held answer go
//   POST /__test/video-checks {"hold": true|false}: while held, each liveness video check waits as it
//                          starts (a minute at most); reset lets them go too
//   GET  /__test/video-checks  {"held", "waiting"}: whether checks are held and how many wait
#include <condition_variable>
#include <map>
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
    // Called as a liveness video check starts; waits while checks are held.
    void videoCheckStarts();
    void releaseVideoChecks();
    void releaseHeldAnswers();

private:
    Reply videoChecks(const Call& call);
    Reply release(const Call& call);
    // Waits until the answer to `path` that arrives now is released.
    void holdAnswer(const std::string& path);

    struct Fault {
        std::string method, path;
        Reply reply;
        int times = 1;
        int delayMs = 0;
        bool held = false;
    };
    std::mutex mutex_;
    Json journal_ = Json::array();
    std::vector<Fault> faults_;

    std::mutex gateMutex_;
    std::condition_variable gateOpened_;
    bool held_ = false;
    int waiting_ = 0;

    // Held answers by path, in order of arrival: how many arrived and how many were released. A reset
    // starts a new round that lets every earlier one go.
    std::mutex heldMutex_;
    std::condition_variable answerReleased_;
    std::map<std::string, int> heldArrived_, heldReleased_;
    int heldRound_ = 0;
};

}  // namespace backend
