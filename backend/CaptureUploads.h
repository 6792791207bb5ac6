#pragma once
// Step three: the photographs of both sides of the identity document and the liveness video.
#include <cstddef>
#include <optional>
#include <string>

#include "Call.h"
#include "Leads.h"

namespace backend {

class CaptureUploads {
public:
    // What an upload may be. A video's stream dimensions are read from its headers and checked before
    // anything is decoded, and the decoder refuses larger frames whatever the headers said.
    struct Limits {
        std::size_t maxBytes = 20 * 1024 * 1024;
        int maxVideoSide = 1920;  // pixels, for the width and for the height
    };

    explicit CaptureUploads(Limits limits) : limits_(limits) {}

    Reply front(const Call& call, Lead& lead) const;
    Reply back(const Call& call, Lead& lead) const;
    Reply liveness(const Call& call, Lead& lead) const;

    // Why `bytes` is not a liveness video this back end accepts, or none when it is one: an MP4 file
    // with a video stream within the limits whose first frame decodes.
    std::optional<std::string> videoFault(const std::string& bytes) const;

private:
    Limits limits_;
};

}  // namespace backend
