/*
 * Builds small H.264 MP4 files in memory and rewrites their boxes for tests. Bits and appendNal
 * hand-write the parameter sets and the slices. The slices carry valid headers, but their
 * macroblock data will not decode. writeH264Mp4 feeds these through FFmpeg's MP4 muxer into a
 * dynamic memory buffer. edited then walks the box tree along a path, applies a callback to each
 * matching box and recomputes the sizes around it. The public with/declaring functions use this to
 * give a file large declared counts, added boxes or a compressed movie box.
 */
#include "CraftedVideo.h"

#include <QList>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ekyc::test {
namespace {

// H.264's bit syntax: fixed-width fields, Exp-Golomb codes and the closing bit.
class Bits {
public:
    // Bits are written most significant first. A fresh zero byte is added each time the count
    // reaches a multiple of 8.
    void bit(bool one) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (one) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
        ++count_;
    }
    void bits(uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    // Unsigned Exp-Golomb code: width-1 zeros, then value+1 in width bits. For example, value 2
    // gives code 3, binary 11, width 2, so the bits are 011. Value 0 gives the single bit 1.
    void ue(uint32_t value) {
        const uint32_t code = value + 1;
        const int width = 32 - __builtin_clz(code);
        bits(0, width - 1);
        bits(code, width);
    }
    // Signed values are mapped onto unsigned codes as 0→0, 1→1, -1→2, 2→3, -2→4.
    void se(int32_t value) { ue(value <= 0 ? static_cast<uint32_t>(-2 * value) : static_cast<uint32_t>(2 * value - 1)); }
    // The stop bit, then zeros up to the next byte boundary.
    void close() {
        bit(true);
        while (count_ % 8) bit(false);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

// A start code, the NAL header and the payload with emulation prevention.
void appendNal(QByteArray& out, int type, const std::vector<uint8_t>& payload) {
    // A four-byte start code, then the header byte. The forbidden bit is 0, the reference bits are
    // set by 0x60, and the type sits in the low five bits.
    out.append("\0\0\0\1", 4);
    out.append(static_cast<char>(0x60 | type));  // nal_ref_idc 3
    int zeros = 0;
    for (uint8_t byte : payload) {
        // After two zero bytes, any byte of 3 or less gets a 0x03 in front of it. For example, 00
        // 00 01 becomes 00 00 03 01. The zero count then restarts, so a following 00 counts as the
        // first of a new run.
        if (zeros >= 2 && byte <= 3) {
            out.append('\3');
            zeros = 0;
        }
        out.append(static_cast<char>(byte));
        zeros = byte == 0 ? zeros + 1 : 0;
    }
}

QByteArray parameterSets(QSize coded) {
    Bits sps;
    sps.bits(66, 8);  // baseline
    sps.bits(0, 8);
    sps.bits(51, 8);  // level 5.1
    sps.ue(0);        // seq_parameter_set_id
    sps.ue(0);        // log2_max_frame_num_minus4
    sps.ue(2);        // pic_order_cnt_type
    sps.ue(1);        // max_num_ref_frames
    sps.bit(false);   // gaps_in_frame_num_value_allowed_flag
    // Sizes are written in 16-pixel macroblocks minus one, rounding up. A width of 100 gives
    // (100+15)/16-1 = 6, which is 112 pixels. With no cropping, the decoded size is always a
    // multiple of 16.
    sps.ue(static_cast<uint32_t>((coded.width() + 15) / 16 - 1));
    sps.ue(static_cast<uint32_t>((coded.height() + 15) / 16 - 1));
    sps.bit(true);   // frame_mbs_only_flag
    sps.bit(true);   // direct_8x8_inference_flag
    sps.bit(false);  // frame_cropping_flag
    sps.bit(false);  // vui_parameters_present_flag
    sps.close();

    Bits pps;
    pps.ue(0);        // pic_parameter_set_id
    pps.ue(0);        // seq_parameter_set_id
    pps.bit(false);   // entropy_coding_mode_flag (CAVLC)
    pps.bit(false);   // bottom_field_pic_order_in_frame_present_flag
    pps.ue(0);        // num_slice_groups_minus1
    pps.ue(0);        // num_ref_idx_l0_default_active_minus1
    pps.ue(0);        // num_ref_idx_l1_default_active_minus1
    pps.bit(false);   // weighted_pred_flag
    pps.bits(0, 2);   // weighted_bipred_idc
    pps.se(0);        // pic_init_qp_minus26
    pps.se(0);        // pic_init_qs_minus26
    pps.se(0);        // chroma_qp_index_offset
    pps.bit(true);    // deblocking_filter_control_present_flag
    pps.bit(false);   // constrained_intra_pred_flag
    pps.bit(false);   // redundant_pic_cnt_present_flag
    pps.close();

    QByteArray out;
    appendNal(out, 7, sps.bytes());
    appendNal(out, 8, pps.bytes());
    return out;
}

// A slice header for a whole picture, IDR (all I) or P, then macroblocks that do not parse.
QByteArray picture(bool idr, int frameNumber) {
    Bits slice;
    slice.ue(0);                 // first_mb_in_slice
    slice.ue(idr ? 7 : 5);       // slice_type: I or P, every slice of the picture
    slice.ue(0);                 // pic_parameter_set_id
    // With log2_max_frame_num_minus4 at 0 in the SPS, frame_num takes 4 bits, which is why the
    // number wraps at 16.
    slice.bits(static_cast<uint32_t>(frameNumber % 16), 4);  // frame_num
    if (idr) {
        slice.ue(0);       // idr_pic_id
    } else {
        slice.bit(false);  // num_ref_idx_active_override_flag
        slice.bit(false);  // ref_pic_list_modification_flag_l0
    }
    // The reference picture marking fields are present because every NAL is written with a nonzero
    // reference idc.
    if (idr) {
        slice.bit(false);  // no_output_of_prior_pics_flag
        slice.bit(false);  // long_term_reference_flag
    } else {
        slice.bit(false);  // adaptive_ref_pic_marking_mode_flag
    }
    slice.se(0);       // slice_qp_delta
    // This field is present because the PPS sets deblocking_filter_control_present_flag. With
    // value 1, no filter offsets follow.
    slice.ue(1);       // disable_deblocking_filter_idc
    for (int i = 0; i < 4000; ++i) slice.bits(0x5A, 8);
    slice.close();
    QByteArray out;
    appendNal(out, idr ? 5 : 1, slice.bytes());
    return out;
}

// FFmpeg reports failures as negative return codes. Any of them aborts the crafting with an
// exception.
void check(int rc, const char* what) {
    if (rc < 0) throw std::runtime_error(std::string("cannot write the crafted video: ") + what);
}

// `movflags`: the MP4 muxer's option, for fragments.
QByteArray writeH264Mp4(QSize coded, QSize container, int streams, int pictures, bool startsWithKey,
                        const char* movflags) {
    // Every stream gets the same SPS and PPS as extradata and, in each picture round, the same
    // slice. Only the first picture is an IDR keyframe, and only when `startsWithKey` is set.
    AVFormatContext* format = nullptr;
    check(avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr), "no MP4 muxer");
    const QByteArray headers = parameterSets(coded);
    for (int s = 0; s < streams; ++s) {
        AVStream* stream = avformat_new_stream(format, nullptr);
        if (!stream) throw std::runtime_error("cannot write the crafted video: no stream");
        AVCodecParameters* parameters = stream->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_H264;
        // The container size goes into the stream parameters while the SPS carries `coded`, so the
        // two can be set to disagree.
        parameters->width = container.width();
        parameters->height = container.height();
        // The extradata is zero-padded as FFmpeg requires. It belongs to the codec parameters and
        // is freed with the format context.
        parameters->extradata = static_cast<uint8_t*>(av_mallocz(headers.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        memcpy(parameters->extradata, headers.constData(), headers.size());
        parameters->extradata_size = static_cast<int>(headers.size());
        stream->time_base = {1, 30};
    }
    check(avio_open_dyn_buf(&format->pb), "no memory output");
    AVDictionary* options = nullptr;
    if (movflags) av_dict_set(&options, "movflags", movflags, 0);
    // The muxer consumes the options it recognises. What is left in the dictionary is freed right
    // after.
    const int written = avformat_write_header(format, &options);
    av_dict_free(&options);
    check(written, "header");

    AVPacket* packet = av_packet_alloc();
    for (int p = 0; p < pictures; ++p) {
        const bool key = startsWithKey && p == 0;
        const QByteArray data = picture(key, p);
        for (int s = 0; s < streams; ++s) {
            check(av_new_packet(packet, static_cast<int>(data.size())), "packet");
            memcpy(packet->data, data.constData(), data.size());
            // Timestamps are rescaled because the muxer may replace the requested 1/30 time base
            // when writing the header. Picture p gets pts and dts p/30 s and a duration of one
            // frame.
            packet->pts = packet->dts = av_rescale_q(p, {1, 30}, format->streams[s]->time_base);
            packet->duration = av_rescale_q(1, {1, 30}, format->streams[s]->time_base);
            if (key) packet->flags |= AV_PKT_FLAG_KEY;
            packet->stream_index = s;
            // The interleaving writer takes over the packet's data and leaves the packet blank, so
            // av_new_packet can fill it again for the next stream.
            check(av_interleaved_write_frame(format, packet), "picture");
        }
    }
    av_packet_free(&packet);
    check(av_write_trailer(format), "trailer");

    uint8_t* bytes = nullptr;
    // Closing the dynamic buffer hands over its bytes. The context's pointer is then cleared so it
    // no longer refers to the closed buffer.
    const int size = avio_close_dyn_buf(format->pb, &bytes);
    format->pb = nullptr;
    QByteArray file(reinterpret_cast<const char*>(bytes), size);
    av_free(bytes);
    avformat_free_context(format);
    return file;
}

QByteArray bigEndian(quint64 value, int bytes) {
    QByteArray out(bytes, '\0');
    // Fills from the last byte backwards, shifting one byte each step. For example, 0x0102 in 4
    // bytes gives 00 00 01 02.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<char>(value & 0xFF);
    return out;
}
QByteArray be32(quint32 value) { return bigEndian(value, 4); }
quint32 be32At(const QByteArray& bytes, int at) {
    // Each char goes through quint8 first so that bytes of 0x80 and above do not sign-extend into
    // the higher bits.
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
           quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
}

QByteArray box(const char* type, const QByteArray& payload) {
    // A box's 32-bit size counts its own 8-byte header. For example, an empty "free" box is 8
    // bytes.
    return be32(static_cast<quint32>(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

using Edit = std::function<QByteArray(const QByteArray& payload)>;

// `bytes` with every box at `path` passed through `edit` (dropped when it gives nothing), and the sizes
// around them following. What FFmpeg writes has 32-bit box sizes only.
QByteArray edited(const QByteArray& bytes, const QList<QByteArray>& path, const Edit& edit) {
    // Walks the boxes at one level in order. Every box whose type matches the path's first element
    // is edited, or searched further, and every other box is copied unchanged.
    QByteArray out;
    int at = 0;
    while (at + 8 <= bytes.size()) {
        const int size = static_cast<int>(be32At(bytes, at));
        // A size below 8 or past the end is rejected, and that covers the 64-bit form (size 1) and
        // the to-end form (size 0).
        if (size < 8 || at + size > bytes.size()) throw std::runtime_error("cannot edit the crafted video");
        const QByteArray type = bytes.mid(at + 4, 4);
        QByteArray payload = bytes.mid(at + 8, size - 8);
        at += size;
        if (type == path.front()) {
            // The rest of the path is searched in the payload directly, so every box on the path
            // before the last must hold its child boxes right after its 8-byte header.
            payload = path.size() == 1 ? edit(payload) : edited(payload, path.mid(1), edit);
            // A null result from the edit drops the box together with its header.
            if (payload.isNull()) continue;
        }
        out += be32(static_cast<quint32>(payload.size() + 8)) + type + payload;
    }
    // Fewer than 8 bytes left after the last box are kept as they are.
    return out + bytes.mid(at);
}

// The boxes of `payload` but those of `type`.
QByteArray without(const QByteArray& payload, const char* type) {
    // Drops each box of `type` at the top level of `payload` and keeps its siblings.
    return edited(payload, {QByteArray(type, 4)}, [](const QByteArray&) { return QByteArray(); });
}

// The track path matches every trak in the movie, so track edits apply to each track.
const QList<QByteArray> kTrack{"moov", "trak"};
const QList<QByteArray> kSampleTable{"moov", "trak", "mdia", "minf", "stbl"};

// A full box's version and flags.
QByteArray versionAndFlags(quint32 flags = 0) { return be32(flags); }

}  // namespace

// One stream and one picture, which is a keyframe.
QByteArray craftedH264Mp4(QSize coded, QSize container) { return craftedH264Mp4(coded, container, 1, 1, true); }

QByteArray craftedH264Mp4(QSize coded, QSize container, int streams, int pictures, bool startsWithKey) {
    return writeH264Mp4(coded, container, streams, pictures, startsWithKey, nullptr);
}

QByteArray craftedFragmentedH264Mp4(QSize size, int pictures) {
    // An empty moov, a fragment for each frame, and fragment offsets relative to their moof.
    return writeH264Mp4(size, size, 1, pictures, true, "empty_moov+frag_every_frame+default_base_moof");
}

QByteArray declaringSamples(const QByteArray& file, quint32 samples) {
    // The sample size table is rewritten with one fixed size (the file's fixed size, or its first
    // entry at offset 12 when that is 0) and a count of `samples`, and no table follows.
    QByteArray out = edited(file, kSampleTable + QList<QByteArray>{"stsz"}, [samples](const QByteArray& sizes) {
        const quint32 fixedSize = be32At(sizes, 4);
        const quint32 firstSize = fixedSize != 0 ? fixedSize : be32At(sizes, 12);
        return versionAndFlags() + be32(firstSize) + be32(samples);
    });
    // One chunk entry starting at chunk 1, with all `samples` in it and sample description 1. The
    // file then declares far more samples than its media data holds.
    return edited(out, kSampleTable + QList<QByteArray>{"stsc"}, [samples](const QByteArray&) {
        return versionAndFlags() + be32(1) + be32(1) + be32(samples) + be32(1);
    });
}

QByteArray declaringFragmentSamples(const QByteArray& fragmentedFile, quint32 samples) {
    // The low flag bit tells whether a data offset follows the count. Only that flag is kept, with
    // the offset copied from bytes 8 to 11, so the new run declares `samples` samples with no
    // per-sample fields.
    return edited(fragmentedFile, {"moof", "traf", "trun"}, [samples](const QByteArray& run) {
        const bool hasDataOffset = be32At(run, 0) & 0x1;
        QByteArray out = versionAndFlags(hasDataOffset ? 0x1 : 0) + be32(samples);
        if (hasDataOffset) out += run.mid(8, 4);
        return out;
    });
}

// The movie box's payload becomes a zlib cmov box. Its content is the original payload followed by
// `zeros` zero bytes.
QByteArray withCompressedMovie(const QByteArray& file, quint32 zeros) {
    return edited(file, {"moov"}, [zeros](const QByteArray& movie) {
        z_stream stream{};
        if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("no zlib");
        QByteArray compressed;
        std::vector<unsigned char> out(1 << 16);
        const std::vector<unsigned char> zeroChunk(1 << 20, 0);
        // Deflate is called until it leaves room in the 64 KiB output buffer, because a buffer
        // filled completely may mean more output is pending.
        const auto feed = [&](const unsigned char* data, quint64 size, int flush) {
            stream.next_in = const_cast<unsigned char*>(data);
            stream.avail_in = static_cast<uInt>(size);
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                deflate(&stream, flush);
                compressed.append(reinterpret_cast<const char*>(out.data()),
                                  static_cast<qsizetype>(out.size() - stream.avail_out));
            } while (stream.avail_out == 0);
        };
        feed(reinterpret_cast<const unsigned char*>(movie.constData()), static_cast<quint64>(movie.size()), Z_NO_FLUSH);
        // The zeros go in 1 MiB chunks, so a large count does not need that much memory at once.
        for (quint64 left = zeros; left > 0;) {
            const quint64 chunk = std::min<quint64>(left, zeroChunk.size());
            feed(zeroChunk.data(), chunk, Z_NO_FLUSH);
            left -= chunk;
        }
        feed(nullptr, 0, Z_FINISH);
        deflateEnd(&stream);
        const quint32 inflated = static_cast<quint32>(movie.size()) + zeros;
        // The declared size is the movie's plus the zeros. For example, a 700-byte movie with
        // 1,000,000 zeros declares 1,000,700 bytes.
        return box("cmov", box("dcom", "zlib") + box("cmvd", be32(inflated) + compressed));
    });
}

QByteArray withEdits(const QByteArray& file, quint32 edits) {
    // Each track loses any edit box it had and gets one edit list of `edits` identical 12-byte
    // entries. With 3 edits, the list payload is 4+4+36 = 44 bytes.
    return edited(file, kTrack, [edits](const QByteArray& track) {
        QByteArray list = versionAndFlags() + be32(edits);
        const QByteArray wholeTrack = be32(3'600'000) + be32(0) + be32(0x10000);  // an hour from its start at 1x
        for (quint32 i = 0; i < edits; ++i) list += wholeTrack;
        return without(track, "edts") + box("edts", box("elst", list));
    });
}

// Appends to the movie a meta box with an mdta handler, a key table declaring `keys` names, and
// one list item per key.
QByteArray withMetadataKeys(const QByteArray& file, quint32 keys) {
    return edited(file, {"moov"}, [keys](const QByteArray& movie) {
        QByteArray keyTable = versionAndFlags() + be32(keys), items;
        for (quint32 i = 1; i <= keys; ++i) {
            const QByteArray name = "com.example.key" + QByteArray::number(i);
            keyTable += box("mdta", name);
            // Each item's 4-byte type is its key's index from 1. Its size of 25 is the 8-byte item
            // header plus a 17-byte data box holding one "x".
            items += be32(static_cast<quint32>(8 + 16 + 1)) + be32(i) + box("data", be32(1) + be32(0) + "x");
        }
        // Version and flags, a zero pre-defined field, the handler type, 12 reserved zero bytes
        // and an empty name.
        const QByteArray handler = box("hdlr", versionAndFlags() + be32(0) + "mdta" + QByteArray(12, '\0') + '\0');
        return movie + box("meta", versionAndFlags() + handler + box("keys", keyTable) + box("ilst", items));
    });
}

QByteArray withEmptySyncGroups(const QByteArray& file, quint32 entries) {
    // Each sample table gets a sync group description that declares `entries` entries but carries
    // none of them.
    return edited(file, kSampleTable, [entries](const QByteArray& table) {
        return table + box("sgpd", versionAndFlags() + "sync" + be32(entries));
    });
}

// `count` empty 8-byte free boxes appended after the file's last box. For example, 1,000,000 of
// them add 8,000,000 bytes.
QByteArray withEmptyBoxes(const QByteArray& file, quint32 count) {
    QByteArray boxes;
    boxes.reserve(static_cast<qsizetype>(count) * 8);
    for (quint32 i = 0; i < count; ++i) boxes += box("free", QByteArray());
    return file + boxes;
}

// Appends user data with a metadata list whose title is `bytes` copies of 't'.
QByteArray withLongTitle(const QByteArray& file, quint32 bytes) {
    return edited(file, {"moov"}, [bytes](const QByteArray& movie) {
        const QByteArray handler = box("hdlr", versionAndFlags() + be32(0) + "mdir" + QByteArray(12, '\0') + '\0');
        const QByteArray title = box("\xA9nam", box("data", be32(1) + be32(0) + QByteArray(bytes, 't')));  // 1: UTF-8
        return movie + box("udta", box("meta", versionAndFlags() + handler + box("ilst", title)));
    });
}

// Appends user data with a cover entry holding a 68-byte picture: four leading bytes, then 64 'j'.
QByteArray withCoverPicture(const QByteArray& file) {
    return edited(file, {"moov"}, [](const QByteArray& movie) {
        const QByteArray picture = "\xFF\xD8\xFF\xE0" + QByteArray(64, 'j');
        const QByteArray handler = box("hdlr", versionAndFlags() + be32(0) + "mdir" + QByteArray(12, '\0') + '\0');
        const QByteArray cover = box("covr", box("data", be32(13) + be32(0) + picture));  // 13: JPEG
        return movie + box("udta", box("meta", versionAndFlags() + handler + box("ilst", cover)));
    });
}

QByteArray withFragmentIndexAtTheEnd(const QByteArray& fragmentedFile, quint32 entries) {
    // Version 0, track 1, then zeroed length fields, so each entry has a 32-bit time, a 32-bit
    // offset and three one-byte numbers, 11 bytes in all.
    QByteArray index = versionAndFlags() + be32(1) + be32(0) + be32(entries);  // track 1, 1-byte numbers
    for (quint32 i = 1; i <= entries; ++i) index += be32(i) + be32(i) + QByteArray(3, '\1');  // time, offset
    const QByteArray fragments = box("tfra", index);
    // The mfro size gives the whole mfra box: the tfra box, the 8-byte mfra header and the 16-byte
    // mfro box. With 2 entries that is 46+8+16 = 70.
    const quint32 indexSize = static_cast<quint32>(fragments.size() + 8 + 16);
    // Any index the muxer wrote is dropped. The first box's size then marks where the free box
    // goes.
    const QByteArray withoutIndex = edited(fragmentedFile, {"mfra"}, [](const QByteArray&) { return QByteArray(); });
    const int typeBox = static_cast<int>(be32At(withoutIndex, 0));
    // The rebuilt index is wrapped in an mdat box at the very end, so the trailing mfro size still
    // counts back to the mfra box inside it.
    return withoutIndex.left(typeBox) + box("free", "Anevia\x1A\x1A") + withoutIndex.mid(typeBox) +
           box("mdat", box("mfra", fragments + box("mfro", versionAndFlags() + be32(indexSize))));
}

// A first pass that returns every track unchanged only counts them. A second pass marks the last
// track as sound and gives every other track a chapter reference list.
QByteArray withChapterReferences(const QByteArray& file, quint32 references) {
    int tracks = 0;
    edited(file, kTrack, [&tracks](const QByteArray& track) {
        ++tracks;
        return track;
    });
    int seen = 0;
    return edited(file, kTrack, [&seen, tracks, references](const QByteArray& track) {
        // The handler type sits after 4 bytes of version and flags and 4 pre-defined bytes. With a
        // single track, that track is last, so it only changes type and no reference is added.
        if (++seen == tracks)
            return edited(track, {"mdia", "hdlr"}, [](const QByteArray& handler) {
                return handler.left(8) + "soun" + handler.mid(12);
            });
        QByteArray chapters;
        // Each of the `references` entries holds the track count. For example, with 3 tracks every
        // entry is 3.
        for (quint32 i = 0; i < references; ++i) chapters += be32(static_cast<quint32>(tracks));
        return track + box("tref", box("chap", chapters));
    });
}

}  // namespace ekyc::test
