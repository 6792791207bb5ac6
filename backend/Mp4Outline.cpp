#include "Mp4Outline.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>

namespace backend {
namespace {

// FFmpeg stops at boxes nested deeper than ten levels; what a recorder writes stays within six.
constexpr int kMostDepth = 10;
// FFmpeg looks every box's name up in a list of a hundred. A recording has some forty boxes, and seven
// more for each of its movie fragments if it has any: 50,400 for 7,200 fragments.
constexpr std::uint64_t kMostBoxes = 64 * 1024;
constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string named(std::string_view type) {
    std::string text = "'";
    for (const char c : type) text += c >= 0x20 && c < 0x7f ? c : '?';
    return text + "'";
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return b > kMost - a ? kMost : a + b; }
std::uint64_t times(std::uint64_t a, std::uint64_t b) { return a != 0 && b > kMost / a ? kMost : a * b; }

std::uint64_t bigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

struct Box {
    std::string_view type;
    std::string_view payload;
};

// The boxes that follow one another in `bytes`, each within them. Fewer than eight bytes left over end
// the list, as they end FFmpeg's.
class Boxes {
public:
    explicit Boxes(std::string_view bytes) : rest_(bytes) {}

    std::optional<Box> next() {
        if (rest_.size() < 8) return std::nullopt;
        const std::string_view type = rest_.substr(4, 4);
        std::uint64_t size = bigEndian(rest_.substr(0, 4));
        std::size_t header = 8;
        if (size == 1) {  // a 64-bit size follows the type
            if (rest_.size() < 16) throw Refusal("box " + named(type) + " is cut short");
            size = bigEndian(rest_.substr(8, 8));
            header = 16;
        } else if (size == 0) {  // to the end of its parent
            size = rest_.size();
        }
        if (size < header) throw Refusal("box " + named(type) + " is smaller than its header");
        if (size > rest_.size()) throw Refusal("box " + named(type) + " runs past its parent");
        const Box box{type, rest_.substr(header, static_cast<std::size_t>(size) - header)};
        rest_.remove_prefix(static_cast<std::size_t>(size));
        return box;
    }

private:
    std::string_view rest_;
};

// A box's fields in order, never read past its end.
class Fields {
public:
    explicit Fields(const Box& box) : type_(box.type), rest_(box.payload) {}

    std::uint64_t number(std::size_t bytes) {
        need(bytes);
        const std::uint64_t value = bigEndian(rest_.substr(0, bytes));
        rest_.remove_prefix(bytes);
        return value;
    }
    void skip(std::size_t bytes) {
        need(bytes);
        rest_.remove_prefix(bytes);
    }
    // A full box's version; its flags are kept.
    std::uint64_t version() {
        const std::uint64_t word = number(4);
        flags_ = word & 0xFFFFFF;
        return word >> 24;
    }
    std::uint64_t flags() const { return flags_; }
    // `count` entries of `each` bytes lie in what is left of the box.
    void holds(std::uint64_t count, std::uint64_t each) const {
        if (times(count, each) > rest_.size())
            throw Refusal("box " + named(type_) + " declares " + std::to_string(count) + " entries in " +
                          std::to_string(rest_.size()) + " bytes");
    }
    std::string_view rest() const { return rest_; }

private:
    void need(std::size_t bytes) const {
        if (rest_.size() < bytes) throw Refusal("box " + named(type_) + " is cut short");
    }

    std::string_view type_;
    std::string_view rest_;
    std::uint64_t flags_ = 0;
};

// Where the boxes FFmpeg acts on wherever it finds them may stand ("root": the file itself). Those
// with no place are never in a recording of a face: a compressed movie box, which FFmpeg inflates to
// whatever size it declares; chapters, for which FFmpeg goes through a track's samples once for each
// time it is named; and encryption, whose tables cost memory for samples without bytes.
struct Place {
    std::string_view type;
    std::string_view parents;  // four characters each, one after another
};
constexpr Place kPlaces[] = {
    {"moov", "root"}, {"moof", "root"}, {"sidx", "root"}, {"trak", "moov"}, {"mvex", "moov"},
    {"trex", "mvex"}, {"tkhd", "trak"}, {"mdia", "trak"}, {"edts", "trak"}, {"elst", "edts"},
    {"minf", "mdia"}, {"stbl", "minf"}, {"stsd", "stbl"}, {"stts", "stbl"}, {"ctts", "stbl"},
    {"stss", "stbl"}, {"stps", "stbl"}, {"stsc", "stbl"}, {"stsz", "stbl"}, {"stz2", "stbl"},
    {"stco", "stbl"}, {"co64", "stbl"}, {"sdtp", "stbl"}, {"sbgp", "stbltraf"}, {"sgpd", "stbltraf"},
    {"traf", "moof"}, {"tfhd", "traf"}, {"tfdt", "traf"}, {"trun", "traf"}, {"keys", "meta"},
    {"cmov", ""}, {"hoov", ""}, {"chap", ""}, {"sinf", ""}, {"schi", ""}, {"schm", ""}, {"tenc", ""},
    {"senc", ""}, {"saiz", ""}, {"saio", ""}, {"pssh", ""},
};

constexpr std::uint32_t fourCharacters(std::string_view type) {
    std::uint32_t value = 0;
    for (const char c : type) value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

// Looked up for every box and, in a sample description, at every byte: by number, in order.
const Place* placeOf(std::string_view type) {
    using Entry = std::pair<std::uint32_t, const Place*>;
    static const std::vector<Entry> sorted = [] {
        std::vector<Entry> entries;
        for (const Place& place : kPlaces) entries.emplace_back(fourCharacters(place.type), &place);
        std::sort(entries.begin(), entries.end());
        return entries;
    }();
    const std::uint32_t key = fourCharacters(type);
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), Entry{key, nullptr});
    return found != sorted.end() && found->first == key ? found->second : nullptr;
}

void checkPlace(std::string_view type, std::string_view parent) {
    const Place* place = placeOf(type);
    if (!place) return;
    if (place->parents.empty()) throw Refusal("box " + named(type) + " has no place in a recording");
    for (std::size_t at = 0; at < place->parents.size(); at += 4)
        if (place->parents.substr(at, 4) == parent) return;
    throw Refusal("box " + named(type) +
                  (parent == "root" ? std::string(" at the top of the file") : " inside " + named(parent)));
}

// A sample description holds a codec's settings, and FFmpeg reads boxes inside it from an offset that
// depends on the codec and its version: rather than follow that, none of the boxes above may be named
// anywhere in it.
void checkSampleDescriptions(const Box& box) {
    for (std::size_t at = 0; at + 4 <= box.payload.size(); ++at)
        if (const Place* place = placeOf(box.payload.substr(at, 4)))
            throw Refusal("box " + named(place->type) + " inside a sample description");
}

bool isContainer(std::string_view type) {
    static constexpr std::string_view kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf",
                                                       "udta", "mvex", "moof", "traf", "tref", "ilst"};
    return std::find(std::begin(kContainers), std::end(kContainers), type) != std::end(kContainers);
}

// Tables that say the same, as FFmpeg reads them: one of each kind per track.
std::string_view tableKind(std::string_view type) {
    if (type == "stz2") return "stsz";
    if (type == "co64") return "stco";
    return type;
}

// The tables of the track being read.
struct TrackTables {
    std::uint32_t id = 0;
    std::set<std::string_view> tables;  // each kind once
    std::uint64_t sizes = 0, chunks = 0, timed = 0, offsets = 0, grouped = 0, edits = 0;
    std::string_view chunkRuns;  // the sample-to-chunk entries, read once the chunk count is known
    std::uint64_t chunkRunCount = 0;
};

// Samples in chunks as the sample-to-chunk table lays them out over the track's chunks. The runs must
// start at the first chunk and follow one another, and none may start past the last chunk.
std::uint64_t samplesInChunks(const TrackTables& track) {
    std::uint64_t total = 0, first = 0, perChunk = 0;
    for (std::uint64_t i = 0; i < track.chunkRunCount; ++i) {
        const std::string_view entry = track.chunkRuns.substr(static_cast<std::size_t>(i) * 12, 12);
        const std::uint64_t next = bigEndian(entry.substr(0, 4));
        if (i == 0 ? next != 1 : next <= first) throw Refusal("sample-to-chunk entries out of order");
        total = plus(total, times(next - first, perChunk));
        first = next;
        perChunk = bigEndian(entry.substr(4, 4));
    }
    if (track.chunkRunCount == 0) return 0;
    if (first > track.chunks)
        throw Refusal("sample-to-chunk entry for chunk " + std::to_string(first) + " of " +
                      std::to_string(track.chunks));
    return plus(total, times(track.chunks - first + 1, perChunk));
}

class OutlineReader {
public:
    Mp4Outline read(std::string_view file) {
        walk(file, "root", 0);
        if (movies_ != 1) throw Refusal(movies_ == 0 ? "no movie box" : "more than one movie box");
        if (trackExtends_ > outline_.trackCount) throw Refusal("more track defaults than tracks");
        return outline_;
    }

private:
    void walk(std::string_view bytes, std::string_view parent, int depth) {
        if (depth > kMostDepth) throw Refusal("boxes nested more than " + std::to_string(kMostDepth) + " deep");
        Boxes boxes(bytes);
        while (const std::optional<Box> box = boxes.next()) {
            if (++boxes_ > kMostBoxes) throw Refusal("more than " + std::to_string(kMostBoxes) + " boxes");
            visit(*box, parent, depth);
        }
    }

    void visit(const Box& box, std::string_view parent, int depth) {
        checkPlace(box.type, parent);
        if (parent == "root" && box.type != "mdat" && box.type != "free" && box.type != "skip")
            outline_.describingBytes = plus(outline_.describingBytes, box.payload.size() + 8);
        if (box.type == "moov") ++movies_;
        if (box.type == "moof") outline_.fragments = plus(outline_.fragments, 1);
        if (box.type == "traf") fragmentTrack_.reset();
        if (box.type == "trak") {
            TrackTables tables;
            track_ = &tables;
            walk(box.payload, box.type, depth + 1);
            track_ = nullptr;
            keep(tables);
        } else if (isContainer(box.type)) {
            walk(box.payload, box.type, depth + 1);
        } else if (box.type == "meta") {
            walkMeta(box, depth);
        } else if (box.type == "stsd") {
            checkSampleDescriptions(box);
        } else {
            readTable(box, parent);
        }
    }

    void keep(const TrackTables& tables) {
        ++outline_.trackCount;
        const std::uint64_t declared =
            std::max({tables.sizes, samplesInChunks(tables), tables.timed, tables.offsets, tables.grouped});
        if (outline_.tracks.size() < Mp4Outline::kTracksKept)
            outline_.tracks.push_back({tables.id, declared, tables.edits});
    }

    // FFmpeg reads a metadata box's children from its handler on, looked for four bytes at a time, so
    // that it reads the ISO box (a version first) and QuickTime's (none) alike.
    void walkMeta(const Box& box, int depth) {
        const std::string_view payload = box.payload;
        if (payload.substr(0, 4) == "hdlr") return;  // read as a lone handler
        for (std::size_t at = 4; payload.size() > at + 8; at += 4)
            if (payload.substr(at, 4) == "hdlr") return walk(payload.substr(at - 4), box.type, depth + 1);
    }

    void readTable(const Box& box, std::string_view parent) {
        const std::string_view type = box.type;
        const bool ofTrack = parent == "stbl" || type == "tkhd" || type == "elst";
        if (ofTrack && !track_) return;  // not reached: their places lie within a track
        if (parent == "stbl" && type != "sbgp" && type != "sgpd" && !track_->tables.insert(tableKind(type)).second)
            throw Refusal("two " + named(tableKind(type)) + " tables in one track");
        Fields fields(box);
        if (type == "tkhd") {
            fields.skip(fields.version() == 1 ? 16 : 8);
            track_->id = static_cast<std::uint32_t>(fields.number(4));
        } else if (type == "stts" || type == "ctts") {
            const std::uint64_t count = entries(fields, 8);
            std::uint64_t samples = 0;
            for (std::uint64_t i = 0; i < count; ++i) {
                samples = plus(samples, fields.number(4));
                fields.skip(4);
            }
            (type == "stts" ? track_->timed : track_->offsets) = samples;
        } else if (type == "stss" || type == "stps") {
            entries(fields, 4);
        } else if (type == "stsc") {
            track_->chunkRunCount = entries(fields, 12);
            track_->chunkRuns = fields.rest();
        } else if (type == "stsz") {
            fields.version();
            const std::uint64_t sampleSize = fields.number(4);
            track_->sizes = fields.number(4);
            if (sampleSize == 0) fields.holds(track_->sizes, 4);
        } else if (type == "stz2") {
            fields.version();
            fields.skip(3);
            const std::uint64_t bits = fields.number(1);
            if (bits != 4 && bits != 8 && bits != 16)
                throw Refusal("compact sample sizes of " + std::to_string(bits) + " bits");
            track_->sizes = fields.number(4);
            const std::uint64_t allBits = times(track_->sizes, bits);
            if (allBits / 8 + (allBits % 8 != 0) > fields.rest().size())
                throw Refusal("box 'stz2' declares " + std::to_string(track_->sizes) + " sizes of " +
                              std::to_string(bits) + " bits in " + std::to_string(fields.rest().size()) + " bytes");
        } else if (type == "stco" || type == "co64") {
            track_->chunks = entries(fields, type == "stco" ? 4 : 8);
        } else if (type == "sbgp") {
            readSampleGroups(fields, parent);
        } else if (type == "sgpd") {
            readGroupDescriptions(fields);
        } else if (type == "elst") {
            const bool wide = fields.version() == 1;
            const std::uint64_t count = fields.number(4);
            fields.holds(count, wide ? 20 : 12);
            track_->edits = plus(track_->edits, count);
        } else if (type == "trex") {
            ++trackExtends_;
        } else if (type == "tfhd") {
            fields.version();
            fragmentTrack_ = static_cast<std::uint32_t>(fields.number(4));
        } else if (type == "trun") {
            readRun(fields);
        } else if (type == "sidx") {
            const bool wide = fields.version() == 1;
            fields.skip(8);
            fields.skip(wide ? 16 : 8);
            fields.skip(2);
            const std::uint64_t references = fields.number(2);
            fields.holds(references, 12);
            outline_.fragments = plus(outline_.fragments, references);
        } else if (type == "keys") {
            outline_.metadataKeys = plus(outline_.metadataKeys, entries(fields, 8));
        }
    }

    // A full box's entry count, its entries of `each` bytes checked to lie in the box.
    static std::uint64_t entries(Fields& fields, std::uint64_t each) {
        fields.version();
        const std::uint64_t count = fields.number(4);
        fields.holds(count, each);
        return count;
    }

    void readSampleGroups(Fields& fields, std::string_view parent) {
        const bool withParameter = fields.version() == 1;
        fields.skip(withParameter ? 8 : 4);
        const std::uint64_t count = fields.number(4);
        fields.holds(count, 8);
        std::uint64_t samples = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            samples = plus(samples, fields.number(4));
            fields.skip(4);
        }
        if (parent == "stbl") track_->grouped = std::max(track_->grouped, samples);
    }

    static void readGroupDescriptions(Fields& fields) {
        const std::uint64_t version = fields.version();
        fields.skip(4);
        const std::uint64_t defaultLength = version >= 1 ? fields.number(4) : 0;
        if (version >= 2) fields.skip(4);
        const std::uint64_t count = fields.number(4);
        // An entry without a default length starts with its own (version 1) or holds a byte at least.
        fields.holds(count, version >= 1 ? (defaultLength > 0 ? defaultLength : 4) : 1);
    }

    // A run of a fragment's samples: its count alone when the samples carry no fields of their own.
    void readRun(Fields& fields) {
        fields.version();
        const std::uint64_t flags = fields.flags();
        const std::uint64_t count = fields.number(4);
        if (flags & 0x1) fields.skip(4);  // data offset
        if (flags & 0x4) fields.skip(4);  // first sample's flags
        fields.holds(count, 4 * static_cast<std::uint64_t>(std::popcount(flags & 0xF00)));
        if (!fragmentTrack_) throw Refusal("a run of samples before its fragment's header");
        const std::uint32_t id = *fragmentTrack_;
        auto track = std::find_if(outline_.tracks.begin(), outline_.tracks.end(),
                                  [id](const Mp4Outline::Track& t) { return t.id == id; });
        if (track == outline_.tracks.end())
            throw Refusal("a fragment of track " + std::to_string(id) + ", not in the movie");
        track->samples = plus(track->samples, count);
    }

    Mp4Outline outline_;
    TrackTables* track_ = nullptr;  // the track being read
    std::optional<std::uint32_t> fragmentTrack_;
    std::uint64_t movies_ = 0, trackExtends_ = 0, boxes_ = 0;
};

}  // namespace

Mp4Reading readMp4Outline(std::string_view file) {
    try {
        return {OutlineReader().read(file), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.what()};
    }
}

}  // namespace backend
