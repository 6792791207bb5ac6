#include "CraftedVideo.h"

#include <cstdint>
#include <cstring>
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
    void bit(bool one) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (one) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
        ++count_;
    }
    void bits(uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void ue(uint32_t value) {
        const uint32_t code = value + 1;
        const int width = 32 - __builtin_clz(code);
        bits(0, width - 1);
        bits(code, width);
    }
    void se(int32_t value) { ue(value <= 0 ? static_cast<uint32_t>(-2 * value) : static_cast<uint32_t>(2 * value - 1)); }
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
    out.append("\0\0\0\1", 4);
    out.append(static_cast<char>(0x60 | type));  // nal_ref_idc 3
    int zeros = 0;
    for (uint8_t byte : payload) {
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
    slice.bits(static_cast<uint32_t>(frameNumber % 16), 4);  // frame_num
    if (idr) {
        slice.ue(0);       // idr_pic_id
    } else {
        slice.bit(false);  // num_ref_idx_active_override_flag
        slice.bit(false);  // ref_pic_list_modification_flag_l0
    }
    if (idr) {
        slice.bit(false);  // no_output_of_prior_pics_flag
        slice.bit(false);  // long_term_reference_flag
    } else {
        slice.bit(false);  // adaptive_ref_pic_marking_mode_flag
    }
    slice.se(0);       // slice_qp_delta
    slice.ue(1);       // disable_deblocking_filter_idc
    for (int i = 0; i < 4000; ++i) slice.bits(0x5A, 8);
    slice.close();
    QByteArray out;
    appendNal(out, idr ? 5 : 1, slice.bytes());
    return out;
}

void check(int rc, const char* what) {
    if (rc < 0) throw std::runtime_error(std::string("cannot write the crafted video: ") + what);
}

}  // namespace

QByteArray craftedH264Mp4(QSize coded, QSize container) { return craftedH264Mp4(coded, container, 1, 1, true); }

QByteArray craftedH264Mp4(QSize coded, QSize container, int streams, int pictures, bool startsWithKey) {
    AVFormatContext* format = nullptr;
    check(avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr), "no MP4 muxer");
    const QByteArray headers = parameterSets(coded);
    for (int s = 0; s < streams; ++s) {
        AVStream* stream = avformat_new_stream(format, nullptr);
        if (!stream) throw std::runtime_error("cannot write the crafted video: no stream");
        AVCodecParameters* parameters = stream->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_H264;
        parameters->width = container.width();
        parameters->height = container.height();
        parameters->extradata = static_cast<uint8_t*>(av_mallocz(headers.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        memcpy(parameters->extradata, headers.constData(), headers.size());
        parameters->extradata_size = static_cast<int>(headers.size());
        stream->time_base = {1, 30};
    }
    check(avio_open_dyn_buf(&format->pb), "no memory output");
    check(avformat_write_header(format, nullptr), "header");

    AVPacket* packet = av_packet_alloc();
    for (int p = 0; p < pictures; ++p) {
        const bool key = startsWithKey && p == 0;
        const QByteArray data = picture(key, p);
        for (int s = 0; s < streams; ++s) {
            check(av_new_packet(packet, static_cast<int>(data.size())), "packet");
            memcpy(packet->data, data.constData(), data.size());
            packet->pts = packet->dts = av_rescale_q(p, {1, 30}, format->streams[s]->time_base);
            packet->duration = av_rescale_q(1, {1, 30}, format->streams[s]->time_base);
            if (key) packet->flags |= AV_PKT_FLAG_KEY;
            packet->stream_index = s;
            check(av_interleaved_write_frame(format, packet), "picture");
        }
    }
    av_packet_free(&packet);
    check(av_write_trailer(format), "trailer");

    uint8_t* bytes = nullptr;
    const int size = avio_close_dyn_buf(format->pb, &bytes);
    format->pb = nullptr;
    QByteArray file(reinterpret_cast<const char*>(bytes), size);
    av_free(bytes);
    avformat_free_context(format);
    return file;
}

}  // namespace ekyc::test
