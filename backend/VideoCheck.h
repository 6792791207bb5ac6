#pragma once
// Whether an uploaded liveness video is one this back end accepts: an MP4 file within the limits
// whose picture stream gives a first picture. Reads one picture stream only and decodes within a fixed
// budget, whatever the file claims, so a crafted file costs no more than an honest one.
#include <cstddef>
#include <optional>
#include <string>

namespace backend {

struct VideoFault {
    enum class Kind {
        tooManyBytes,   // over the upload limit
        tooLargeSide,   // a picture wider or higher than the side limit
        unusable,       // anything else: not MP4, no picture stream, nothing decodes
    };
    Kind kind;
    std::string reason;  // for the back end's log
};

class VideoCheck {
public:
    struct Limits {
        std::size_t maxBytes;
        int maxSide;  // pixels, for the width and for the height
    };

    // A phone's video has one picture stream, at most a sound track and a metadata track or two beside it.
    static constexpr unsigned kMostStreams = 4;
    // Packets of the picture stream read to get its first picture: a decoder holds back a few at most.
    static constexpr int kMostPackets = 32;
    // Pictures of the largest side allowed that may be decoded for it (the budget in pixels).
    static constexpr long long kMostFullPictures = 8;

    explicit VideoCheck(Limits limits) : limits_(limits) {}

    // Why `bytes` is not acceptable, or none when it is.
    std::optional<VideoFault> fault(const std::string& bytes) const;

private:
    Limits limits_;
};

}  // namespace backend
