#include "ReceivedBody.h"

#include <cstdint>
#include <string_view>

namespace backend {

bool ReceivedBody::read(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader) {
    // The server refuses a declared length over its bound before it reads anything, so no more is
    // reserved; a body without a declared length grows as it comes.
    const auto declared = request.get_header_value<std::uint64_t>("Content-Length");
    if (declared <= mostBytes_) bytes_.reserve(static_cast<std::size_t>(declared));
    // The reader must be asked in the form the server parses the body in: a form's parts come through
    // the second pair of callbacks only.
    multipart_ = request.is_multipart_form_data();
    bool whole = false;
    if (multipart_) {
        whole = reader(
            [this](const httplib::MultipartFormData& part) {
                parts_.push_back({part.name, part.filename, part.content_type, bytes_.size(), 0});
                return true;
            },
            [this](const char* data, std::size_t size) {
                if (parts_.empty() || !fits(size)) return false;
                bytes_.append(data, size);
                parts_.back().size += size;
                return true;
            });
    } else {
        whole = reader([this](const char* data, std::size_t size) {
            if (!fits(size)) return false;
            bytes_.append(data, size);
            return true;
        });
    }
    if (whole) return true;
    if (tooLong_) {
        response.status = 413;
    } else if (response.status < 400) {
        response.status = 400;
    }
    return false;
}

bool ReceivedBody::fits(std::size_t more) {
    // The server bounds only a declared length; a body sent in chunks is bounded here, as it comes.
    if (bytes_.size() + more <= mostBytes_) return true;
    tooLong_ = true;
    return false;
}

void ReceivedBody::giveTo(Call& call) {
    if (!multipart_) {
        call.body = std::move(bytes_);
        return;
    }
    const std::string_view all(bytes_);
    for (const Part& part : parts_)
        call.uploads.push_back({part.fieldName, part.fileName, part.contentType, all.substr(part.begin, part.size)});
}

}  // namespace backend
