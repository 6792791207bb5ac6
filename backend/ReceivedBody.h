#pragma once
// A POST request's body, read by its handler as the server receives it and bounded by its kind: a
// multipart form by the upload limit, any other body (JSON) by a small bound of its own. A form's parts
// go one after another into one buffer, reserved once from the request's declared length, and any other
// body into one string: an upload costs its own size once.
#include <httplib.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Call.h"

namespace backend {

class RequestBody;

class ReceivedBody {
public:
    struct Bounds {
        std::size_t form;  // the longest multipart body read
        std::size_t json = kMostJsonBytes;  // the longest other body read
    };

    explicit ReceivedBody(Bounds bounds) : bounds_(bounds) {}

    // Reads the whole body. False when it was refused, which ends its connection after the answer; the
    // response's status then says why (413 longer than its bound, declared or as it came; 400 malformed;
    // 408 the client fell behind).
    bool read(const httplib::Request& request, httplib::Response& response, RequestBody& body);

    // Gives `call` the body, parsed as JSON, or the form's parts. The parts' contents stay here: this
    // object must outlive the call.
    void giveTo(Call& call);

private:
    struct Part {
        std::string fieldName, fileName, contentType;
        std::size_t begin = 0, size = 0;  // within bytes_
    };

    // Reads the body's pieces into a form or the plain body; its status when refused, else 0.
    int take(const httplib::Request& request, RequestBody& body);

    Bounds bounds_;
    bool multipart_ = false;
    std::string bytes_;  // the body, or the parts' contents in the order they came
    std::vector<Part> parts_;
};

}  // namespace backend
