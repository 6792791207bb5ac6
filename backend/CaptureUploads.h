#pragma once
// Step three: the photographs of both sides of the identity document and the liveness video.
#include <cstddef>
#include <optional>
#include <string>

#include "Call.h"
#include "Leads.h"
#include "VideoCheck.h"

namespace backend {

class CaptureUploads {
public:
    // What an upload may be. A video's stream dimensions are read from its headers and checked before
    // anything is decoded, and the decoder refuses larger frames whatever the headers said.
    struct Limits {
        std::size_t maxBytes = 20 * 1024 * 1024;
        int maxVideoSide = 1920;  // pixels, for the width and for the height
    };

    // The module reads an answer of 16 MiB at most (its default) and the front's answer carries the photo
    // back in base64, four bytes for three, beside some hundred bytes of text: a larger front photo is
    // refused, whatever the upload limit, so that its answer can still be read.
    static constexpr std::size_t kModuleAnswerLimit = 16 * 1024 * 1024;
    static constexpr std::size_t kLargestEchoedPhoto = (kModuleAnswerLimit - 64 * 1024) / 4 * 3;

    explicit CaptureUploads(Limits limits)
        : limits_(limits), videoCheck_({.maxBytes = limits.maxBytes, .maxSide = limits.maxVideoSide}) {}

    Reply front(const Call& call, Lead& lead) const;
    Reply back(const Call& call, Lead& lead) const;

    // The liveness video in three steps, so that the video is checked without holding the leads: what
    // refuses the call before the video is looked at, the check itself, and the verdict for the lead.
    std::optional<Reply> livenessRefusal(const Call& call, const Lead& lead) const;
    std::optional<VideoFault> checkVideo(const Call& call) const;
    Reply livenessVerdict(const Call& call, Lead& lead, const std::optional<VideoFault>& fault) const;
    // The answer to a video left unchecked while `checking` others are, for the customer to send again.
    Reply livenessBusy(const Call& call, int checking) const;

    // The answer to an upload the server refused while reading it, for being over the upload limit; none
    // when `call` is not for one of the three uploads.
    std::optional<Reply> oversized(const Call& call) const;

private:
    std::size_t frontLimit() const;
    Reply photoTooLarge(const Call& call, std::size_t limit) const;
    Reply videoTooLarge(const Call& call) const;

    Limits limits_;
    VideoCheck videoCheck_;
};

}  // namespace backend
