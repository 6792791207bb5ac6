#include "CaptureUploads.h"

#include <QByteArray>
#include <QString>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "Values.h"

namespace backend {
namespace {

bool isJpeg(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool hasMp4Signature(const std::string& bytes) { return bytes.size() >= 12 && bytes.compare(4, 4, "ftyp") == 0; }

// The upload as FFmpeg's input: reads and seeks within the bytes.
struct MemoryInput {
    const std::string& bytes;
    int64_t at = 0;

    static int read(void* opaque, uint8_t* buffer, int size) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const int64_t left = int64_t(in->bytes.size()) - in->at;
        if (left <= 0) return AVERROR_EOF;
        const int n = int(std::min<int64_t>(left, size));
        std::memcpy(buffer, in->bytes.data() + in->at, size_t(n));
        in->at += n;
        return n;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const int64_t size = int64_t(in->bytes.size());
        if (whence & AVSEEK_SIZE) return size;
        int64_t to = offset;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: break;
            case SEEK_CUR: to = in->at + offset; break;
            case SEEK_END: to = size + offset; break;
            default: return -1;
        }
        if (to < 0 || to > size) return -1;
        in->at = to;
        return to;
    }
};

struct DictionaryArray {
    std::vector<AVDictionary*> entries;
    explicit DictionaryArray(size_t count) : entries(count, nullptr) {}
    ~DictionaryArray() {
        for (AVDictionary*& d : entries) av_dict_free(&d);
    }
};

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string base64(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

}  // namespace

Reply CaptureUploads::front(const Call& call, Lead& lead) const {
    const Upload* file = filePart(call);
    if (!file) return envelope(call, false, "KYC-400", "Thiếu tệp ảnh tải lên", Json::object(), 400);
    if (file->content.size() > limits_.maxBytes || !isJpeg(file->content))
        return envelope(call, false, "KYC-01", "Ảnh mặt trước giấy tờ không hợp lệ, vui lòng chụp lại");
    lead.front = true;
    touch(lead, "3-0");
    const Identity& id = lead.identity;
    const bool oldCard = id.pid.size() == 9;
    const Place& home = id.residence;
    return envelope(
        call, true, "00", "Nhận dạng thành công",
        Json{{"pid", id.pid},
             {"name", QString::fromStdString(id.fullName).toUpper().toStdString()},
             {"dob", id.dob},
             {"address", id.street + ", " + home.wardName + ", " + home.districtName + ", " + home.provinceName},
             {"code", 0},
             {"croppedImage", base64(file->content)},
             {"doe", id.expiryDate},
             {"home", id.home},
             {"message", "Nhận dạng mặt trước thành công"},
             {"nationality", "Việt Nam"},
             {"phone", lead.phone},
             {"requestId", requestId()},
             {"residentialDistrict", home.districtName},
             {"residentialDistrictCode", home.districtCode},
             {"residentialProvince", home.provinceName},
             {"residentialProvinceCode", home.provinceCode},
             {"residentialStreet", id.street},
             {"residentialWard", home.wardName},
             {"residentialWardCode", home.wardCode},
             {"sessionId", randomHex(8)},
             {"sex", id.gender == "1" ? "Nữ" : "Nam"},
             {"type", oldCard ? "old_front" : "chip_front"},
             {"typeNew", oldCard ? "CMND_9" : "CCCD_CHIP"}});
}

Reply CaptureUploads::back(const Call& call, Lead& lead) const {
    const Upload* file = filePart(call);
    if (!file) return envelope(call, false, "KYC-400", "Thiếu tệp ảnh tải lên", Json::object(), 400);
    if (!lead.front) return envelope(call, false, "KYC-02", "Vui lòng chụp mặt trước giấy tờ trước");
    if (file->content.size() > limits_.maxBytes || !isJpeg(file->content))
        return envelope(call, false, "KYC-01", "Ảnh mặt sau giấy tờ không hợp lệ, vui lòng chụp lại");
    lead.back = true;
    touch(lead, "3-1");
    const bool oldCard = lead.pid.size() == 9;
    return envelope(call, true, "00", "Nhận dạng thành công",
                    Json{{"issueDate", lead.identity.issueDate},
                         {"issueLoc", lead.identity.issuePlace},
                         {"type", oldCard ? "old_back" : "chip_back"}});
}

std::optional<std::string> CaptureUploads::videoFault(const std::string& bytes) const {
    if (bytes.size() > limits_.maxBytes) return "larger than " + std::to_string(limits_.maxBytes) + " bytes";
    if (!hasMp4Signature(bytes)) return std::string("not an MP4 file");
    const int side = limits_.maxVideoSide;
    const auto tooLarge = [side](int width, int height) -> std::optional<std::string> {
        if (width <= side && height <= side) return std::nullopt;
        return sizeText(width, height) + " is larger than " + sizeText(side, side);
    };
    MemoryInput input{bytes};
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return std::string("out of memory");
    AVIOContext* io = avio_alloc_context(buffer, kBufferSize, 0, &input, &MemoryInput::read, nullptr,
                                         &MemoryInput::seek);
    if (!io) {
        av_free(buffer);
        return std::string("out of memory");
    }
    const std::unique_ptr<AVIOContext, void (*)(AVIOContext*)> ioOwner(io, [](AVIOContext* context) {
        av_freep(&context->buffer);
        avio_context_free(&context);
    });
    AVFormatContext* format = avformat_alloc_context();
    if (!format) return std::string("out of memory");
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the MP4 demuxer may read it: another container is no MP4, whatever FFmpeg could make of it.
    if (avformat_open_input(&format, nullptr, av_find_input_format("mp4"), nullptr) < 0)
        return std::string("not a readable MP4 file");
    const std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> formatOwner(&format, avformat_close_input);
    // The dimensions the file declares, before anything is decoded.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* stream = format->streams[i]->codecpar;
        if (stream->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        if (auto fault = tooLarge(stream->width, stream->height)) return fault;
    }
    // Reading the stream information decodes a little: its decoders get the same bound on a frame.
    const int64_t maxPixels = int64_t(side) * side;
    DictionaryArray options(format->nb_streams);
    for (AVDictionary*& entry : options.entries) av_dict_set_int(&entry, "max_pixels", maxPixels, 0);
    if (avformat_find_stream_info(format, options.entries.data()) < 0) return std::string("no stream information");
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return std::string("no video stream it can decode");
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    if (auto fault = tooLarge(parameters->width, parameters->height)) return fault;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (!codec) return std::string("out of memory");
    const std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> codecOwner(&codec, avcodec_free_context);
    if (avcodec_parameters_to_context(codec, parameters) < 0) return std::string("unusable stream parameters");
    codec->max_pixels = maxPixels;
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0) return std::string("the decoder does not open");
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const std::unique_ptr<AVPacket*, void (*)(AVPacket**)> packetOwner(&packet, av_packet_free);
    const std::unique_ptr<AVFrame*, void (*)(AVFrame**)> frameOwner(&frame, av_frame_free);
    if (!packet || !frame) return std::string("out of memory");
    bool draining = false;
    while (true) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            if (frame->width <= 0 || frame->height <= 0) return std::string("an empty first frame");
            return tooLarge(frame->width, frame->height);
        }
        if (received != AVERROR(EAGAIN) || draining) return std::string("no frame decodes");
        const int read = av_read_frame(format, packet);
        if (read < 0) {
            draining = true;
            if (avcodec_send_packet(codec, nullptr) < 0) return std::string("no frame decodes");
            continue;
        }
        int sent = 0;
        if (packet->stream_index == stream) sent = avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        if (sent < 0) return std::string("no frame decodes");
    }
}

Reply CaptureUploads::liveness(const Call& call, Lead& lead) const {
    const Upload* file = filePart(call);
    if (!file) return envelope(call, false, "KYC-400", "Thiếu tệp video tải lên", Json::object(), 400);
    if (!lead.back) return envelope(call, false, "KYC-02", "Vui lòng chụp giấy tờ tùy thân trước");
    const std::optional<std::string> fault = videoFault(file->content);
    // What decoding took goes back to the system rather than staying with this server thread.
    malloc_trim(0);
    if (fault) {
        std::fprintf(stderr, "ekyc_backend: liveness video refused: %s\n", fault->c_str());
        touch(lead, "3-2");
        return envelope(call, false, "KYC-03", "Không nhận diện được khuôn mặt, vui lòng thử lại");
    }
    lead.liveness = true;
    touch(lead, "3-3");
    return envelope(call, true, "00", "Xác thực khuôn mặt thành công",
                    Json{{"issueDate", lead.identity.issueDate}, {"issueLoc", lead.identity.issuePlace}});
}

}  // namespace backend
