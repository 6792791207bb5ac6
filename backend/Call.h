#pragma once
// One request as the handlers see it, its answer, and the pieces every handler builds answers
// with: the JSON envelope and a typed reader of request bodies.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog.h"

namespace backend {

struct Upload {
    std::string fieldName, fileName, contentType;
    std::string_view content;  // the bytes as the server received them, not copied: a call lives no longer than its body
};

struct Call {
    std::string method;
    std::string path;  // decoded, without the query; "//" at the start as sent
    std::multimap<std::string, std::string> query;
    std::string authorization;
    std::string body;
    Json json;  // the body as JSON, parsed before any handler runs; discarded when it is not JSON
    std::vector<Upload> uploads;
};

// A request body other than a form: the module's largest is a few kilobytes.
inline constexpr std::size_t kMostJsonBytes = 64 * 1024;
inline constexpr int kMostJsonDepth = 16;

// `body` parsed as JSON; discarded when it is not JSON or nests deeper than kMostJsonDepth, which is
// checked first.
Json jsonBody(std::string_view body);

struct Reply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
};

// `path` with any doubled leading slashes folded into one, for matching routes.
std::string normalizedPath(std::string path);

// The first value of a query parameter, or "".
std::string queryValue(const Call& call, const std::string& key);

// The single multipart part named "file"; none when it is absent or sent twice.
const Upload* filePart(const Call& call);

// The answer envelope: status, code, message, path, a fresh request id and the payload.
Reply envelope(const Call& call, bool success, const std::string& code, const std::string& message,
               Json data = Json::object(), int httpStatus = 200);
Reply badRequest(const Call& call);

// Typed access to a request body; any missing member or wrong type marks the body bad.
class BodyReader {
public:
    explicit BodyReader(const Json& body);
    bool ok() const { return ok_; }
    std::string text(const char* name);
    bool flag(const char* name);
    std::optional<bool> optionalFlag(const char* name);
    const Json& json() const { return json_; }

private:
    const Json* member(const char* name) const;
    std::string fail();

    const Json& json_;
    bool ok_ = false;
};

}  // namespace backend
