#pragma once
// What an MP4 file's own boxes declare of its tracks, read before FFmpeg sees the file. FFmpeg builds
// each track's sample index, and allocates for several other tables, from counts the file declares,
// while it opens it; this reader finds those counts first, so that a file declaring far more than a
// recording holds is refused without costing the memory it asks for.
//
// The reader trusts nothing: every box must lie within its parent, every table's entries within its
// box, nesting is bounded, and its work grows with the file's size alone. Boxes that FFmpeg acts on
// wherever it finds them must stand where a recorder puts them; a few that no recording of a face
// carries and that cost FFmpeg memory or time (a compressed movie box, chapters, encryption) are
// refused outright.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

struct Mp4Outline {
    struct Track {
        std::uint32_t id = 0;       // from its track header
        std::uint64_t samples = 0;  // the most any of its tables declares, its movie fragments' added
        std::uint64_t edits = 0;    // entries of its edit list
    };
    // A file with more tracks is refused for them: no more are kept, nor their fragments read.
    static constexpr std::size_t kTracksKept = 64;

    std::uint64_t trackCount = 0;    // one stream each
    std::vector<Track> tracks;       // the first kTracksKept, in file order
    std::uint64_t fragments = 0;     // movie fragments, and the fragments a segment index refers to
    std::uint64_t metadataKeys = 0;  // entries of QuickTime metadata key tables
    // The bytes of the file's boxes but its media data and padding: all that FFmpeg may read as it opens it.
    std::uint64_t describingBytes = 0;
};

// The outline of `file`, or why its boxes are not those of an MP4 recording.
struct Mp4Reading {
    std::optional<Mp4Outline> outline;
    std::string fault;  // when there is no outline
};

Mp4Reading readMp4Outline(std::string_view file);

}  // namespace backend
