#pragma once
// A POST request's body, read by its handler as the server receives it. A multipart form's parts go
// one after another into one buffer, reserved once from the request's declared length, and any other
// body (JSON) into one string: an upload costs its own size once, where the library's own reading
// grows a string as the bytes come and copies each part again.
#include <httplib.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Call.h"

namespace backend {

class ReceivedBody {
public:
    // `mostBytes`: the longest body the server reads; no more than that is reserved ahead.
    explicit ReceivedBody(std::size_t mostBytes) : mostBytes_(mostBytes) {}

    // Reads the whole body. False when it was refused while it was read; the response's status then
    // says why (413 longer than `mostBytes`, declared or as it came; 400 malformed or cut short).
    bool read(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader);

    // Gives `call` the body, or the form's parts. The parts' contents stay here: this object must
    // outlive the call.
    void giveTo(Call& call);

private:
    struct Part {
        std::string fieldName, fileName, contentType;
        std::size_t begin = 0, size = 0;  // within bytes_
    };

    // Whether `more` bytes still fit within the bound; once they do not, the body is too long.
    bool fits(std::size_t more);

    std::size_t mostBytes_;
    bool tooLong_ = false;
    bool multipart_ = false;
    std::string bytes_;  // the body, or the parts' contents in the order they came
    std::vector<Part> parts_;
};

}  // namespace backend
