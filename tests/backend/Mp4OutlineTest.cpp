// The back end's reader of an uploaded video's MP4 boxes, on boxes written by hand: what it reads of
// each track and of the file, and the files it refuses, each with its reason, before FFmpeg sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "backend/Mp4Outline.h"

namespace {

using backend::Mp4Outline;
using backend::readMp4Outline;

// Writes `value` big-endian into exactly `bytes` bytes and drops any higher bits: number(0x0102,
// 4) gives 00 00 01 02, and number(value, 8) gives the 64-bit size field of a large box.
std::string number(std::uint64_t value, int bytes) {
    std::string out(static_cast<std::size_t>(bytes), '\0');
    // Fills from the last byte back, shifting `value` right by eight bits for each byte, so the
    // most significant byte lands first.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}
std::string u16(std::uint64_t value) { return number(value, 2); }
std::string u32(std::uint64_t value) { return number(value, 4); }

// The 32-bit size counts the 8-byte header of size and type as well as the payload, so box("free",
// "") is 8 bytes and declares 8. The `type` must be four characters for the header to be 8 bytes.
std::string box(const std::string& type, const std::string& payload) {
    return u32(payload.size() + 8) + type + payload;
}
// A full box: version and flags first.
std::string full(const std::string& type, const std::string& payload, std::uint32_t flags = 0) {
    // The version is the top byte of the flags word, so flags 0x01000000 writes a version-1 box
    // with no flags set.
    return box(type, u32(flags) + payload);
}
// Appends each value as a big-endian 32-bit word, for table entries such as count and offset
// pairs.
std::string entries(std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (const std::uint32_t value : values) out += u32(value);
    return out;
}

// Puts the track id after two zero 32-bit words, where a version-0 tkhd keeps it, then pads with
// 20 zero bytes.
std::string header(std::uint32_t id) { return full("tkhd", u32(0) + u32(0) + u32(id) + std::string(20, '\0')); }
// Wraps `tables` in stbl, minf and mdia under a trak with its tkhd. The `beside` boxes go between
// the tkhd and mdia, which is where the edit cases place their edts.
std::string track(std::uint32_t id, const std::string& tables, const std::string& beside = "") {
    return box("trak", header(id) + beside + box("mdia", box("minf", box("stbl", tables))));
}
// Gives ftyp, then one moov holding `movie`, then `after` at the top level of the file, where
// fragments, a segment index or misplaced boxes go.
std::string file(const std::string& movie, const std::string& after = "") {
    return box("ftyp", "isom" + u32(0) + "isom") + box("moov", movie) + after;
}

// An stsz with one size for all samples and a sample count. The `each` argument carries per-sample
// sizes, which the refusal cases pass with a fixed size of 0.
std::string sizes(std::uint32_t fixedSize, std::uint32_t count, const std::string& each = "") {
    return full("stsz", u32(fixedSize) + u32(count) + each);
}
// Takes first-chunk and samples-per-chunk pairs flattened into one list, and gives each entry
// sample description index 1. The entry count is the number of pairs, so the list needs an even
// length.
std::string chunkRuns(std::initializer_list<std::uint32_t> firstAndCount) {
    std::string runs;
    std::uint32_t n = 0;
    for (auto it = firstAndCount.begin(); it != firstAndCount.end(); it += 2, ++n)
        runs += u32(it[0]) + u32(it[1]) + u32(1);
    return full("stsc", u32(n) + runs);
}
// An stco declaring `count` chunks, with each offset written as four zero bytes so the table holds
// exactly what it declares.
std::string chunks(std::uint32_t count) { return full("stco", u32(count) + std::string(4 * count, '\0')); }
// An stts with a single entry: `samples` samples, each lasting 512 time units.
std::string times(std::uint32_t samples) { return full("stts", u32(1) + u32(samples) + u32(512)); }
// Three samples of 100 bytes in one chunk, as a recorder lays them out.
std::string threeSamples() { return sizes(100, 3) + chunkRuns({1, 3}) + chunks(1) + times(3); }

// A moof whose traf names track `id` in its tfhd and holds one trun of `samples` samples. With
// flags 0, the trun carries only its sample count.
std::string fragment(std::uint32_t id, std::uint32_t samples) {
    return box("moof", box("traf", full("tfhd", u32(id)) + full("trun", u32(samples), 0)));
}
// A meta box with an mdta handler and a keys table of `keys` entries. With `quickTime` set, the
// version and flags word that starts an ISO meta is left out, as QuickTime writes it.
std::string metadata(std::uint32_t keys, bool quickTime = false) {
    std::string table = u32(keys);
    // Each key is its own mdta box, with the payload key0, key1 and so on.
    for (std::uint32_t i = 0; i < keys; ++i) table += box("mdta", "key" + std::to_string(i));
    const std::string handler = full("hdlr", u32(0) + "mdta" + std::string(13, '\0'));
    return box("meta", (quickTime ? "" : u32(0)) + handler + full("keys", table));
}

// What the reader should find in a well-formed file. The defaults describe one track with no
// edits, fragments or metadata keys.
struct Declared {
    const char* name;
    std::string file;
    std::uint64_t samples;  // of the first track
    std::uint64_t edits = 0;
    std::uint64_t fragments = 0;
    std::uint64_t keys = 0;
    std::size_t tracks = 1;
};

// Lets GoogleTest print a case by its name instead of dumping the bytes of its file.
void PrintTo(const Declared& d, std::ostream* out) { *out << d.name; }

class Mp4OutlineTest : public testing::TestWithParam<Declared> {};

TEST_P(Mp4OutlineTest, ReadsWhatTheBoxesDeclare) {
    const Declared& declared = GetParam();
    const backend::Mp4Reading reading = readMp4Outline(declared.file);
    // The fault goes with the failure, so a good file that is refused shows the reader's reason.
    ASSERT_TRUE(reading.outline) << reading.fault;
    const Mp4Outline& outline = *reading.outline;
    EXPECT_EQ(outline.trackCount, declared.tracks);
    // ASSERT rather than EXPECT, because tracks[0] is read below.
    ASSERT_EQ(outline.tracks.size(), declared.tracks);
    EXPECT_EQ(outline.tracks[0].samples, declared.samples);
    EXPECT_EQ(outline.tracks[0].edits, declared.edits);
    EXPECT_EQ(outline.fragments, declared.fragments);
    EXPECT_EQ(outline.metadataKeys, declared.keys);
}

// All the top-level boxes count but the media data and padding.
TEST(Mp4OutlineBytes, AreThoseOfTheBoxesButMediaDataAndPadding) {
    const std::string movie = file(track(1, threeSamples()));
    // With their headers, the mdat, free and skip boxes take 1008, 508 and 308 bytes, and none of
    // them should count.
    const std::string mediaAndPadding = box("mdat", std::string(1000, 'm')) + box("free", std::string(500, '\0')) +
                                        box("skip", std::string(300, '\0'));
    const backend::Mp4Reading reading = readMp4Outline(movie + mediaAndPadding + box("uuid", std::string(100, 'u')));
    ASSERT_TRUE(reading.outline) << reading.fault;
    // The uuid box is 100 bytes of payload plus its 8-byte header, hence 108 bytes beyond the ftyp
    // and moov.
    EXPECT_EQ(reading.outline->describingBytes, movie.size() + 108);
}

// Track defaults for track 7: sample description index 1, and zero duration, size and flags. The
// fragmented cases pair it with a track of id 7, so their fragments have a movie track to belong
// to.
const std::string kTrex = box("mvex", full("trex", u32(7) + u32(1) + u32(0) + u32(0) + u32(0)));

// Worked counts: ChunkRunsOverTheChunks gives chunks 1 and 2 two samples each and chunks 3 and 4
// five each, 14 in all. CompactSizes packs five 4-bit sizes into 3 bytes. CompositionOffsets and
// SampleGroups add their entries' sample counts, 4000 + 5000 and 7000 + 500. The fragments add
// runs of 4 and 5, and the segment index declares 3 references of 12 bytes each. LargeSize's
// 64-bit size counts its 16-byte header, and ShortTail leaves four stray bytes at the end of stbl.
INSTANTIATE_TEST_SUITE_P(
    Files, Mp4OutlineTest,
    testing::Values(
        Declared{"ARecording", file(track(1, threeSamples())), 3},
        Declared{"TwoTracks", file(track(1, threeSamples()) + track(2, sizes(100, 1) + chunkRuns({1, 1}) + chunks(1))),
                 3, 0, 0, 0, 2},
        // Each table counts the samples its own way; the largest count is the track's.
        Declared{"SizesDeclareMost", file(track(1, sizes(100, 9000) + chunkRuns({1, 3}) + chunks(1) + times(3))), 9000},
        Declared{"TimesDeclareMost", file(track(1, sizes(100, 3) + chunkRuns({1, 3}) + chunks(1) + times(9000))), 9000},
        Declared{"ChunkRunsOverTheChunks", file(track(1, sizes(100, 1) + chunkRuns({1, 2, 3, 5}) + chunks(4))),
                 2 * 2 + 2 * 5},
        Declared{"CompactSizes", file(track(1, full("stz2", u32(4) + u32(5) + std::string(3, '\0')))), 5},
        Declared{"CompositionOffsets",
                 file(track(1, threeSamples() + full("ctts", u32(2) + entries({4000, 1, 5000, 2})))), 9000},
        Declared{"SampleGroups",
                 file(track(1, threeSamples() + full("sbgp", "roll" + u32(2) + entries({7000, 1, 500, 0})))), 7500},
        Declared{"FragmentsAddTheirRuns", file(track(7, "") + kTrex, fragment(7, 4) + box("mdat", "") + fragment(7, 5)),
                 9, 0, 2},
        Declared{"SegmentIndexReferences",
                 file(track(1, threeSamples()),
                      full("sidx", u32(1) + u32(1000) + u32(0) + u32(0) + u16(0) + u16(3) + std::string(36, '\0'))),
                 3, 0, 3},
        Declared{"Edits", file(track(1, threeSamples(), box("edts", full("elst", u32(2) + std::string(24, '\0'))))), 3,
                 2},
        Declared{"IsoMetadataKeys", file(track(1, threeSamples()) + metadata(3)), 3, 0, 0, 3},
        Declared{"QuickTimeMetadataKeys", file(track(1, threeSamples()) + metadata(2, true)), 3, 0, 0, 2},
        // A 64-bit size, and a last box that runs to the end of the file.
        Declared{"LargeSize",
                 box("ftyp", "isom") + u32(1) + "moov" + number(16 + track(1, threeSamples()).size(), 8) +
                     track(1, threeSamples()),
                 3},
        Declared{"SizeZeroRunsToTheEnd", file(track(1, threeSamples())) + u32(0) + "mdat" + std::string(100, 'x'), 3},
        // Fewer than eight bytes after the last box are no box, as for FFmpeg.
        Declared{"ShortTail", file(track(1, threeSamples() + u32(0))), 3}),
    [](const testing::TestParamInfo<Declared>& info) { return std::string(info.param.name); });

// However many tracks a file has, the reader keeps a few and counts them all.
TEST(Mp4OutlineTracks, AreCountedAllAndKeptFew) {
    std::string movie;
    // Ids run from 1 to 100 in file order, and each track has the same three samples.
    for (std::uint32_t id = 1; id <= 100; ++id) movie += track(id, threeSamples());
    const backend::Mp4Reading reading = readMp4Outline(file(movie));
    ASSERT_TRUE(reading.outline) << reading.fault;
    EXPECT_EQ(reading.outline->trackCount, 100u);
    ASSERT_EQ(reading.outline->tracks.size(), Mp4Outline::kTracksKept);
    // The last track kept has id kTracksKept, which, with ids starting at 1, shows that the first
    // tracks met are kept and later ones dropped.
    EXPECT_EQ(reading.outline->tracks.back().id, Mp4Outline::kTracksKept);
}

// A file the reader must refuse, and the exact fault text it must give.
struct Refused {
    const char* name;
    std::string file;
    const char* fault;
};

void PrintTo(const Refused& r, std::ostream* out) { *out << r.name; }

class Mp4RefusalTest : public testing::TestWithParam<Refused> {};

// Checks both that no outline comes back and the exact wording of the fault, so a file refused for
// another reason fails.
TEST_P(Mp4RefusalTest, SaysWhy) {
    const backend::Mp4Reading reading = readMp4Outline(GetParam().file);
    EXPECT_FALSE(reading.outline);
    EXPECT_EQ(reading.fault, GetParam().fault);
}

// Each free box is a bare 8-byte header, so many of them cost little while each still counts as a
// box.
std::string emptyBoxes(int count) {
    std::string boxes;
    for (int i = 0; i < count; ++i) boxes += box("free", "");
    return boxes;
}

// Each pass wraps the previous result in a new udta, so nested(10) is ten udta boxes one inside
// another; placed in moov, that makes eleven levels counting moov.
std::string nested(int depth) {
    std::string inner;
    for (int i = 0; i < depth; ++i) inner = box("udta", inner);
    return inner;
}

// Worked sizes: stsz needs 4 bytes per entry, 4000 for 1000, but has 8, and stts needs 16 for 2
// entries but has 8. The stz2 needs 10 bytes for five 16-bit sizes but has 9, and co64 needs 24
// for 3 entries but has 16. A version-1 elst needs 40 for 2 entries, and trun flags 0x300 ask for
// 24 bytes for 3 samples. LargeSizeCutShort gives only 4 of its 8 size bytes, and
// LargeSizeBelowHeader declares 15 against a 16-byte header.
INSTANTIATE_TEST_SUITE_P(
    Files, Mp4RefusalTest,
    testing::Values(
        // Box sizes.
        Refused{"SmallerThanItsHeader", file(track(1, threeSamples())) + u32(4) + "free",
                "box 'free' is smaller than its header"},
        Refused{"PastItsParent", file(track(1, threeSamples()) + u32(100) + "udta"), "box 'udta' runs past its parent"},
        Refused{"PastTheFile", file(track(1, threeSamples())) + u32(100) + "mdat", "box 'mdat' runs past its parent"},
        Refused{"LargeSizeCutShort", file(track(1, threeSamples())) + u32(1) + "mdat" + u32(0),
                "box 'mdat' is cut short"},
        Refused{"LargeSizeBelowHeader", file(track(1, threeSamples())) + u32(1) + "mdat" + number(15, 8),
                "box 'mdat' is smaller than its header"},
        Refused{"FieldsCutShort", file(track(1, full("stsz", u32(0)))), "box 'stsz' is cut short"},
        Refused{"NestedTooDeep", file(track(1, threeSamples()) + nested(10)), "boxes nested more than 10 deep"},
        Refused{"TooManyBoxes", file(track(1, threeSamples())) + emptyBoxes(65'536), "more than 65536 boxes"},
        // Entries that the box cannot hold.
        Refused{"SizesBeyondTheBox", file(track(1, sizes(0, 1000, u32(1) + u32(2)))),
                "box 'stsz' declares 1000 entries in 8 bytes"},
        Refused{"CompactSizesBeyondTheBox", file(track(1, full("stz2", u32(16) + u32(5) + std::string(9, '\0')))),
                "box 'stz2' declares 5 sizes of 16 bits in 9 bytes"},
        Refused{"TimesBeyondTheBox", file(track(1, full("stts", u32(2) + entries({3, 512})))),
                "box 'stts' declares 2 entries in 8 bytes"},
        Refused{"ChunksBeyondTheBox", file(track(1, full("co64", u32(3) + std::string(16, '\0')))),
                "box 'co64' declares 3 entries in 16 bytes"},
        Refused{"EditsBeyondTheBox",
                file(track(1, threeSamples(), box("edts", full("elst", u32(2) + std::string(20, '\0'), 0x01000000)))),
                "box 'elst' declares 2 entries in 20 bytes"},
        Refused{
            "RunFieldsBeyondTheBox",
            file(track(7, "") + kTrex,
                 box("moof", box("traf", full("tfhd", u32(7)) + full("trun", u32(3) + std::string(8, '\0'), 0x300)))),
            "box 'trun' declares 3 entries in 8 bytes"},
        Refused{"GroupDescriptionsWithoutBytes",
                file(track(1, threeSamples() + full("sgpd", "sync" + u32(200'000'000)))),
                "box 'sgpd' declares 200000000 entries in 0 bytes"},
        Refused{
            "KeysBeyondTheBox",
            file(track(1, threeSamples()) + box("meta", u32(0) + full("hdlr", u32(0) + "mdta" + std::string(13, '\0')) +
                                                            full("keys", u32(50'000'000)))),
            "box 'keys' declares 50000000 entries in 0 bytes"},
        Refused{"IndexBeyondTheBox",
                file(track(1, threeSamples()), full("sidx", std::string(16, '\0') + u16(0) + u16(9))),
                "box 'sidx' declares 9 entries in 0 bytes"},
        Refused{"CompactSizesOfAWholeWord", file(track(1, full("stz2", u32(32) + u32(1) + u32(100)))),
                "compact sample sizes of 32 bits"},
        // Boxes where FFmpeg would act on them, and boxes that have no place in a recording.
        Refused{"TrackInUserData", file(track(1, threeSamples()) + box("udta", track(2, threeSamples()))),
                "box 'trak' inside 'udta'"},
        Refused{"SizesInUserData", file(track(1, threeSamples() + box("udta", sizes(100, 20'000'000)))),
                "box 'stsz' inside 'udta'"},
        Refused{"TrackOutsideTheMovie", file(track(1, threeSamples()), track(2, threeSamples())),
                "box 'trak' at the top of the file"},
        Refused{"TrackInIsoMetadata",
                file(track(1, threeSamples()) +
                     box("meta", u32(0) + full("hdlr", std::string(20, '\0')) + track(2, threeSamples()))),
                "box 'trak' inside 'meta'"},
        Refused{"TrackInQuickTimeMetadata",
                file(track(1, threeSamples()) +
                     box("meta", full("hdlr", std::string(20, '\0')) + track(2, threeSamples()))),
                "box 'trak' inside 'meta'"},
        Refused{"SizesInASampleDescription",
                file(track(1, full("stsd", u32(1) + box("avc1", std::string(78, '\0') + sizes(100, 20'000'000))) +
                                  threeSamples())),
                "box 'stsz' inside a sample description"},
        Refused{"CompressedMovie", file(box("cmov", box("dcom", "zlib"))), "box 'cmov' has no place in a recording"},
        Refused{"Encryption", file(track(1, threeSamples() + full("senc", u32(1'000'000)))),
                "box 'senc' has no place in a recording"},
        // Tables that do not agree with themselves.
        Refused{"ChunkRunsOutOfOrder", file(track(1, sizes(100, 1) + chunkRuns({1, 2, 1, 5}) + chunks(2))),
                "sample-to-chunk entries out of order"},
        Refused{"ChunkRunsNotFromTheFirstChunk", file(track(1, sizes(100, 1) + chunkRuns({2, 2}) + chunks(2))),
                "sample-to-chunk entries out of order"},
        Refused{"ChunkRunPastTheChunks", file(track(1, sizes(100, 1) + chunkRuns({1, 2, 3, 5}) + chunks(2))),
                "sample-to-chunk entry for chunk 3 of 2"},
        Refused{"TwoSizeTables", file(track(1, threeSamples() + full("stz2", u32(8) + u32(3) + std::string(3, '\0')))),
                "two 'stsz' tables in one track"},
        Refused{"TwoChunkTables", file(track(1, threeSamples() + full("co64", u32(1) + std::string(8, '\0')))),
                "two 'stco' tables in one track"},
        Refused{"NoMovie", box("ftyp", "isom") + box("mdat", ""), "no movie box"},
        Refused{"TwoMovies", file(track(1, threeSamples())) + box("moov", ""), "more than one movie box"},
        Refused{"RunBeforeItsHeader", file(track(7, "") + kTrex, box("moof", box("traf", full("trun", u32(4))))),
                "a run of samples before its fragment's header"},
        Refused{"FragmentOfAnotherTrack", file(track(7, "") + kTrex, fragment(8, 4)),
                "a fragment of track 8, not in the movie"},
        Refused{"MoreTrackDefaultsThanTracks", file(track(7, "") + kTrex + kTrex), "more track defaults than tracks"}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
