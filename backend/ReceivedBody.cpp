/*
 * Reads a request body piece by piece from a RequestBody and holds it until a call takes it. The
 * body is bounded by its declared length up front or by its counted length as it arrives. It is
 * kept either as one plain string or as a multipart form's parts laid end to end in one buffer.
 * read turns take's refusal status into the response and marks the body refused. giveTo must
 * follow a successful read.
 */
#include "ReceivedBody.h"

#include <cstdint>
#include <string_view>

#include "FormParser.h"
#include "RequestBody.h"
#include "Text.h"

namespace backend {
namespace {

bool isForm(std::string_view contentType) {
    constexpr std::string_view form = "multipart/form-data";
    // Only the first characters of the header are compared, so parameters after the media type,
    // such as the boundary, do not affect the match.
    return sameName(contentType.substr(0, form.size()), form);
}

}  // namespace

bool ReceivedBody::read(const httplib::Request& request, httplib::Response& response, RequestBody& body) {
    const int refusal = take(request, body);
    if (refusal == 0) return true;
    response.status = refusal;
    body.refuse();
    return false;
}

int ReceivedBody::take(const httplib::Request& request, RequestBody& body) {
    const std::string contentType = request.get_header_value("Content-Type");
    multipart_ = isForm(contentType);
    std::string boundary;
    if (multipart_ && !FormParser::boundaryOf(contentType, boundary)) return 400;
    const std::size_t most = multipart_ ? bounds_.form : bounds_.json;
    // A declared length past the bound is refused before anything is reserved or read, whatever its size.
    const std::optional<std::uint64_t> declared = body.declaredLength();
    if (declared && *declared > most) return 413;
    if (declared) bytes_.reserve(static_cast<std::size_t>(*declared));

    FormParser form(
        boundary,
        [this](FormParser::Part part) {
            // Each part starts with its offset in bytes_ and a size of zero. The content callback
            // then grows the size of the last part, so each part's content is contiguous and the
            // parts stay in arrival order.
            parts_.push_back(
                {std::move(part.name), std::move(part.fileName), std::move(part.contentType), bytes_.size(), 0});
            return true;
        },
        [this](std::string_view content) {
            bytes_.append(content);
            parts_.back().size += content.size();
            return true;
        });
    // A body sent in chunks declares no length: it is bounded here, as it comes.
    std::uint64_t received = 0;
    for (std::string_view piece;;) {
        switch (body.next(piece)) {
            case RequestBody::Step::piece:
                // The count covers raw pieces before form parsing. For example, with a bound of
                // 100, pieces of 60 and 50 bring received to 110, and the body is refused with
                // 413.
                if ((received += piece.size()) > most) return 413;
                if (!multipart_) {
                    bytes_.append(piece);
                } else if (!form.feed(piece)) {
                    return 400;
                }
                break;
            // A form that ends before its closing boundary is malformed.
            case RequestBody::Step::end: return multipart_ && !form.finished() ? 400 : 0;
            case RequestBody::Step::malformed: return 400;
            // A cut body gets 408 when the connection reports the client as too slow, and 400
            // otherwise.
            case RequestBody::Step::cut: return body.tooSlow() ? 408 : 400;
        }
    }
}

void ReceivedBody::giveTo(Call& call) {
    if (!multipart_) {
        call.body = std::move(bytes_);
        call.json = jsonBody(call.body);
        return;
    }
    const std::string_view all(bytes_);
    for (const Part& part : parts_)
        call.uploads.push_back({part.fieldName, part.fileName, part.contentType, all.substr(part.begin, part.size)});
}

}  // namespace backend
