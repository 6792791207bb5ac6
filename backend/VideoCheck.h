#pragma once
// Whether an uploaded liveness video is one this back end accepts: an MP4 file within the limits
// whose picture stream gives a first picture. Reads the file's boxes before FFmpeg does and refuses
// what declares more than a liveness video holds, then reads one picture stream only and decodes
// within a fixed budget, whatever the file claims, so a crafted file costs no more than an honest one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
    // What a track of a liveness video may hold, read from the file's own boxes before FFmpeg indexes it.
    // The module records seven seconds, some 210 pictures at 30 a second; a track may declare a minute at
    // 120 samples a second (pictures at 120 frames a second, or sound in frames of 1,024 samples at 48 kHz,
    // 47 a second), and FFmpeg's index of that many stays under 200 KB.
    static constexpr std::uint64_t kMostSamplesPerTrack = 60 * 120;
    // A fragment holds one sample at least, so a recording cut into fragments has no more of them.
    static constexpr std::uint64_t kMostFragments = kMostSamplesPerTrack;
    // A recording's edit list has one entry, two when its track starts late; FFmpeg copies a track's index
    // once for each entry.
    static constexpr std::uint64_t kMostEdits = 4;
    // A recording's boxes but its media data: sample tables of some 33 bytes a sample (under 1 MB for four
    // tracks of the most samples) and a few kilobytes more. FFmpeg holds what it reads of them, some twice
    // or three times over.
    static constexpr std::uint64_t kMostDescribingBytes = 4 * 1024 * 1024;
    // A phone's QuickTime metadata has a few keys; FFmpeg files each item under its key in a list it
    // searches from the start for every item.
    static constexpr std::uint64_t kMostMetadataKeys = 64;
    // Packets of the picture stream read to get its first picture: a decoder holds back a few at most.
    static constexpr int kMostPackets = 32;
    // Pictures of the largest side allowed that may be decoded for it (the budget in pixels).
    static constexpr long long kMostFullPictures = 8;

    explicit VideoCheck(Limits limits) : limits_(limits) {}

    // Why `bytes` is not acceptable, or none when it is.
    std::optional<VideoFault> fault(std::string_view bytes) const;

private:
    Limits limits_;
};

}  // namespace backend
