/*
 * Holds the helpers every handler shares: path and query lookups, the single file part, the JSON
 * answer envelope, the depth-guarded body parser and BodyReader. BodyReader keeps one ok flag that
 * the first missing or mistyped member clears. A handler therefore reads every field it needs
 * first and checks ok() once afterwards.
 */
#include "Call.h"

#include <algorithm>

#include "Values.h"

namespace backend {

std::string normalizedPath(std::string path) {
    while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
    return path;
}

std::string queryValue(const Call& call, const std::string& key) {
    const auto it = call.query.find(key);
    // An absent key and an empty value both give "".
    return it == call.query.end() ? std::string() : it->second;
}

const Upload* filePart(const Call& call) {
    const Upload* found = nullptr;
    for (const Upload& u : call.uploads) {
        if (u.fieldName != "file") continue;
        // A second part named file cancels the first, so callers get none.
        if (found) return nullptr;
        found = &u;
    }
    return found;
}

Reply envelope(const Call& call, bool success, const std::string& code, const std::string& message, Json data,
               int httpStatus) {
    Json body{{"status", success ? "SUCCESS" : "FAIL"}, {"code", code}, {"message", message},
              {"path", call.path},  {"requestId", requestId()},         {"data", std::move(data)}};
    // The replace handler swaps invalid UTF-8 for a replacement character instead of throwing, so
    // request text echoed into the answer cannot break the dump.
    return Reply{httpStatus, "application/json; charset=utf-8", body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Reply badRequest(const Call& call) {
    return envelope(call, false, "REQ-400", "Dữ liệu gửi lên không hợp lệ", Json::object(), 400);
}

namespace {

// How deep arrays and objects nest, outside strings; counted no further than `most` + 1.
int nesting(std::string_view text, int most) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // Inside a string, a backslash makes the next character part of the string, so an
            // escaped quote does not end it and brackets in strings are never counted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counting stops once depth passes most: with a limit of 16, seventeen opening
            // brackets in a row return 17 without reading the rest.
            if ((deepest = std::max(deepest, ++depth)) > most) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Json jsonBody(std::string_view body) {
    // Depth is checked before parsing, so the parser never walks a too-deep document; with
    // exceptions off, any syntax error also yields discarded.
    if (nesting(body, kMostJsonDepth) > kMostJsonDepth) return Json(Json::value_t::discarded);
    return Json::parse(body, nullptr, false);
}

// A body that is not an object starts bad, so every read on it fails.
BodyReader::BodyReader(const Json& body) : json_(body), ok_(body.is_object()) {}

std::string BodyReader::text(const char* name) {
    const Json* v = member(name);
    if (!v || !v->is_string()) return fail();
    return v->get<std::string>();
}

bool BodyReader::flag(const char* name) {
    const Json* v = member(name);
    if (!v || !v->is_boolean()) {
        fail();
        return false;
    }
    return v->get<bool>();
}

std::optional<bool> BodyReader::optionalFlag(const char* name) {
    const Json* v = member(name);
    // An explicit null reads as no value without marking the body bad; an absent member still
    // fails.
    if (!v || !(v->is_boolean() || v->is_null())) {
        fail();
        return std::nullopt;
    }
    return v->is_null() ? std::nullopt : std::optional<bool>(v->get<bool>());
}

const Json* BodyReader::member(const char* name) const {
    // Once the body is bad, every lookup finds nothing, so the first failure sticks.
    if (!ok_) return nullptr;
    const auto it = json_.find(name);
    return it == json_.end() ? nullptr : &*it;
}

std::string BodyReader::fail() {
    ok_ = false;
    return {};
}

}  // namespace backend
