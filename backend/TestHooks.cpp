/*
 * Serves the test hook paths and the checks the request handling makes against them: handle
 * answers paths under /__test/, record adds a request to the journal, scripted swaps in a scripted
 * answer, and videoCheckStarts gates a liveness check. Three mutexes guard separate state: mutex_
 * the journal and the scripted faults, heldMutex_ the per-path counts of held answers, and
 * gateMutex_ the video-check gate. Held answers and held checks wait only on their own condition
 * variables, never under mutex_, so a waiting request does not block the hook call that lets it
 * go.
 */
#include "TestHooks.h"

#include <QByteArray>

#include <chrono>
#include <thread>

namespace backend {
namespace {

std::string hex(std::string_view bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

Reply json(int status, const Json& body) {
    return Reply{status, "application/json; charset=utf-8", body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace

std::optional<Reply> TestHooks::handle(const Call& call) {
    // rfind at position 0 is a starts-with test, so only paths beginning with /__test/ are
    // claimed; any other path gets nullopt and goes on to normal handling.
    if (call.path.rfind("/__test/", 0) != 0) return std::nullopt;
    // Video checks and release are routed before mutex_ is taken, since they use only their own
    // mutexes.
    if (call.path == "/__test/video-checks") return videoChecks(call);
    if (call.method == "POST" && call.path == "/__test/release") return release(call);
    // Reset first lets held checks and held answers go, each under its own mutex, then clears the
    // journal and faults below under mutex_; the same path is tested twice for that reason.
    if (call.method == "POST" && call.path == "/__test/reset") {
        releaseVideoChecks();
        releaseHeldAnswers();
    }
    std::lock_guard lock(mutex_);
    if (call.method == "GET" && call.path == "/__test/journal") return json(200, journal_);
    if (call.method == "POST" && call.path == "/__test/reset") {
        journal_ = Json::array();
        faults_.clear();
        return json(200, Json{{"status", "SUCCESS"}});
    }
    // A fault needs only a string path; every other field falls back to a default, so
    // {"path":"/x"} answers the next POST to /x once with 200 and an empty JSON-typed body.
    if (call.method == "POST" && call.path == "/__test/fault") {
        const Json& scripted = call.json;
        if (!scripted.is_object() || !scripted.contains("path") || !scripted["path"].is_string())
            return json(400, Json{{"status", "FAIL"}, {"message", "fault needs at least a path"}});
        Fault fault;
        fault.method = scripted.value("method", "POST");
        fault.path = normalizedPath(scripted["path"].get<std::string>());
        fault.reply.status = scripted.value("status", 200);
        fault.reply.contentType = scripted.value("contentType", "application/json; charset=utf-8");
        fault.reply.body = scripted.value("body", "");
        if (scripted.contains("bodyHex") && scripted["bodyHex"].is_string()) {  // bytes that are not UTF-8
            const std::string hex = scripted["bodyHex"].get<std::string>();
            fault.reply.body.clear();
            // Characters are read in pairs and a trailing odd one is dropped: "41424" gives the
            // two bytes 0x41 0x42.
            for (size_t i = 0; i + 1 < hex.size(); i += 2) fault.reply.body += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        fault.times = scripted.value("times", 1);
        fault.delayMs = scripted.value("delayMs", 0);
        fault.held = scripted.value("held", false);
        // Faults are kept in the order they were scripted; scripted uses the first match.
        faults_.push_back(std::move(fault));
        return json(200, Json{{"status", "SUCCESS"}});
    }
    return json(404, Json{{"status", "FAIL"}, {"message", "unknown test hook"}});
}

void TestHooks::record(const Call& call, const RawHead& head) {
    Json headers = Json::array();
    // Headers go in as [name, value] pairs in an array, so their order and any repeated names
    // survive.
    for (const auto& [name, value] : head.headers) headers.push_back(Json::array({name, value}));
    Json uploads = Json::array();
    for (const Upload& u : call.uploads)
        uploads.push_back(Json{{"name", u.fieldName},
                               {"fileName", u.fileName},
                               {"contentType", u.contentType},
                               {"size", u.content.size()},
                               {"contentHex", hex(u.content)}});
    // The JSON is built before the lock is taken, so only the append is serialised.
    std::lock_guard lock(mutex_);
    journal_.push_back(Json{{"method", call.method},
                            {"target", head.target},
                            {"headers", std::move(headers)},
                            {"noDelay", head.noDelay},
                            {"body", call.uploads.empty() ? call.body : std::string()},
                            {"bodySize", call.body.size()},
                            {"uploads", std::move(uploads)}});
}

std::optional<Reply> TestHooks::scripted(const Call& call) {
    Reply reply;
    int delayMs = 0;
    bool held = false;
    std::string path;
    {
        std::lock_guard lock(mutex_);
        path = normalizedPath(call.path);
        auto it = std::find_if(faults_.begin(), faults_.end(),
                               [&](const Fault& f) { return f.method == call.method && f.path == path; });
        if (it == faults_.end()) return std::nullopt;
        reply = it->reply;
        delayMs = it->delayMs;
        held = it->held;
        // A fault is removed once its count reaches zero or below, so one scripted with times 0
        // still answers once.
        if (--it->times <= 0) faults_.erase(it);
    }
    // Holding and the delay run after mutex_ is released, so other requests and hook calls go on
    // meanwhile; a held answer is delayed only after it is released.
    if (held) holdAnswer(path);
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return reply;
}

void TestHooks::holdAnswer(const std::string& path) {
    std::unique_lock lock(heldMutex_);
    // Each arrival on a path takes the next place, counted from 0. With two arrivals (places 0 and
    // 1), one release raises the released count to 1 and frees only place 0. A release that comes
    // first makes the count 1, so the next arrival at place 0 goes at once. A new round from reset
    // frees everyone.
    const int place = heldArrived_[path]++;
    const int round = heldRound_;
    answerReleased_.wait_for(lock, std::chrono::minutes(1),
                             [&] { return heldRound_ != round || heldReleased_[path] > place; });
}

Reply TestHooks::release(const Call& call) {
    const Json& body = call.json;
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string())
        return json(400, Json{{"status", "FAIL"}, {"message", "release needs a path"}});
    std::lock_guard lock(heldMutex_);
    // Only the count changes; notify_all wakes every waiter and each rechecks its own place.
    ++heldReleased_[normalizedPath(body["path"].get<std::string>())];
    answerReleased_.notify_all();
    return json(200, Json{{"status", "SUCCESS"}});
}

void TestHooks::releaseHeldAnswers() {
    std::lock_guard lock(heldMutex_);
    // Clearing the counts restarts places at 0 for answers that arrive after the reset.
    heldArrived_.clear();
    heldReleased_.clear();
    ++heldRound_;
    answerReleased_.notify_all();
}

Reply TestHooks::videoChecks(const Call& call) {
    std::lock_guard lock(gateMutex_);
    // Any other method only reports the state.
    if (call.method == "POST") {
        const Json& body = call.json;
        if (!body.is_object() || !body.contains("hold") || !body["hold"].is_boolean())
            return json(400, Json{{"status", "FAIL"}, {"message", "video-checks needs hold, true or false"}});
        held_ = body["hold"].get<bool>();
        // Waiters are woken only when the gate opens; holding again affects only checks that start
        // later.
        if (!held_) gateOpened_.notify_all();
    }
    return json(200, Json{{"held", held_}, {"waiting", waiting_}});
}

void TestHooks::videoCheckStarts() {
    std::unique_lock lock(gateMutex_);
    // waiting_ covers the whole wait, so a GET of /__test/video-checks shows how many checks are
    // stopped; after a minute a check goes on even if still held.
    ++waiting_;
    gateOpened_.wait_for(lock, std::chrono::minutes(1), [this] { return !held_; });
    --waiting_;
}

void TestHooks::releaseVideoChecks() {
    std::lock_guard lock(gateMutex_);
    held_ = false;
    gateOpened_.notify_all();
}

}  // namespace backend
