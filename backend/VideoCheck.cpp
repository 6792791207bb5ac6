/*
 * Decides whether an uploaded liveness video is acceptable, returning nothing when it is and a
 * VideoFault when it is not. fault goes from the cheapest test to the dearest: byte count, the MP4
 * signature, the box outline from readMp4Outline against the declared-size limits, and only then
 * FFmpeg. FFmpeg reads the bytes in memory through MemoryInput, checks the sizes the streams
 * declare, and decodes one video stream until its first frame, whose size decides. PixelBudget
 * caps the pixels the decoder may allocate before that frame, and packet and picture-header checks
 * stop files that would decode long or large.
 */
#include "VideoCheck.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Mp4Outline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace backend {
namespace {

// Bytes 4 to 7 of an MP4 file's first box carry its type, ftyp; the 12-byte minimum keeps the
// compare within bounds.
bool hasMp4Signature(std::string_view bytes) { return bytes.size() >= 12 && bytes.compare(4, 4, "ftyp") == 0; }

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

VideoFault unusable(std::string reason) { return VideoFault{VideoFault::Kind::unusable, std::move(reason)}; }

std::string more(std::uint64_t count, const char* what, std::uint64_t most) {
    // more(7, "streams", 4) gives "7 streams, more than 4".
    return std::to_string(count) + " " + what + ", more than " + std::to_string(most);
}

// What the file declares beyond what a liveness video holds, before FFmpeg allocates for it.
std::optional<VideoFault> beyondRecording(const Mp4Outline& outline) {
    // The first limit passed is the one reported; the stream count is tested before any track is
    // walked.
    if (outline.trackCount > VideoCheck::kMostStreams)
        return unusable(more(outline.trackCount, "streams", VideoCheck::kMostStreams));
    for (const Mp4Outline::Track& track : outline.tracks) {
        const std::string name = "track " + std::to_string(track.id) + " declares ";
        if (track.samples > VideoCheck::kMostSamplesPerTrack)
            return unusable(name + more(track.samples, "samples", VideoCheck::kMostSamplesPerTrack));
        if (track.edits > VideoCheck::kMostEdits)
            return unusable(name + more(track.edits, "edits", VideoCheck::kMostEdits));
    }
    if (outline.fragments > VideoCheck::kMostFragments)
        return unusable(more(outline.fragments, "fragments", VideoCheck::kMostFragments));
    if (outline.describingBytes > VideoCheck::kMostDescribingBytes)
        return unusable(more(outline.describingBytes, "bytes besides the media data", VideoCheck::kMostDescribingBytes));
    if (outline.metadataKeys > VideoCheck::kMostMetadataKeys)
        return unusable(more(outline.metadataKeys, "metadata keys", VideoCheck::kMostMetadataKeys));
    return std::nullopt;
}

// The upload as FFmpeg's input: reads and seeks within the bytes.
struct MemoryInput {
    std::string_view bytes;
    int64_t at = 0;

    static int read(void* opaque, uint8_t* buffer, int size) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const int64_t left = int64_t(in->bytes.size()) - in->at;
        // AVERROR_EOF at or past the end tells FFmpeg the input is over; otherwise at most size
        // bytes are copied and the position advances.
        if (left <= 0) return AVERROR_EOF;
        const int n = int(std::min<int64_t>(left, size));
        std::memcpy(buffer, in->bytes.data() + in->at, size_t(n));
        in->at += n;
        return n;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const int64_t size = int64_t(in->bytes.size());
        // AVSEEK_SIZE asks only for the length and leaves the position as it is.
        if (whence & AVSEEK_SIZE) return size;
        int64_t to = offset;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: break;
            case SEEK_CUR: to = in->at + offset; break;
            case SEEK_END: to = size + offset; break;
            default: return -1;
        }
        // Positions outside 0 to size are refused and the position stays; seeking to exactly size
        // is allowed, and the next read then returns EOF.
        if (to < 0 || to > size) return -1;
        in->at = to;
        return to;
    }
};

// The pixels a decoder may still take: every picture it decodes asks for a buffer first, shown or
// not, so the count holds whatever the file says of its pictures.
struct PixelBudget {
    long long left;
    bool exceeded = false;

    static int buffer(AVCodecContext* codec, AVFrame* frame, int flags) {
        auto* budget = static_cast<PixelBudget*>(codec->opaque);
        // The product is taken in long long so large sides cannot overflow int.
        const long long pixels = static_cast<long long>(frame->width) * frame->height;
        // A picture that would overdraw fails with ENOMEM, and exceeded lets the loop report the
        // budget rather than a plain decode failure.
        if (pixels > budget->left) {
            budget->exceeded = true;
            return AVERROR(ENOMEM);
        }
        budget->left -= pixels;
        return avcodec_default_get_buffer2(codec, frame, flags);
    }
};

}  // namespace

std::optional<VideoFault> VideoCheck::fault(std::string_view bytes) const {
    // The byte count is tested before anything is read from the upload.
    if (bytes.size() > limits_.maxBytes)
        return VideoFault{VideoFault::Kind::tooManyBytes, "larger than " + std::to_string(limits_.maxBytes) + " bytes"};
    if (!hasMp4Signature(bytes)) return unusable("not an MP4 file");
    const Mp4Reading reading = readMp4Outline(bytes);
    if (!reading.outline) return unusable(reading.fault);
    if (auto fault = beyondRecording(*reading.outline)) return fault;
    const int side = limits_.maxSide;
    // Each side is tested against the same limit: with a limit of 1280, 1280x720 passes and
    // 720x1300 fails.
    const auto tooLarge = [side](int width, int height) -> std::optional<VideoFault> {
        if (width <= side && height <= side) return std::nullopt;
        return VideoFault{VideoFault::Kind::tooLargeSide,
                          sizeText(width, height) + " is larger than " + sizeText(side, side)};
    };

    MemoryInput input{bytes};
    constexpr int kBufferSize = 64 * 1024;
    // The buffer comes from av_malloc because the IO context owns it and may replace it, which is
    // why the owner below frees context->buffer rather than this pointer.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return unusable("out of memory");
    AVIOContext* io = avio_alloc_context(buffer, kBufferSize, 0, &input, &MemoryInput::read, nullptr,
                                         &MemoryInput::seek);
    if (!io) {
        // No owner exists yet, so a failed context allocation frees the buffer here.
        av_free(buffer);
        return unusable("out of memory");
    }
    const std::unique_ptr<AVIOContext, void (*)(AVIOContext*)> ioOwner(io, [](AVIOContext* context) {
        av_freep(&context->buffer);
        avio_context_free(&context);
    });
    AVFormatContext* format = avformat_alloc_context();
    if (!format) return unusable("out of memory");
    format->pb = io;
    // With a custom IO context FFmpeg does not close pb; ioOwner frees it.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Streams FFmpeg makes beside the tracks (cover pictures) count too.
    format->max_streams = kMostStreams;
    // A fragment index at the end of the file is of no use here, and FFmpeg, when a box asks it to, reads
    // it for as many entries as it lists, wherever the file's last bytes say it lies.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "use_mfra_for", "0", 0);
    // Only the MP4 demuxer may read it: another container is no MP4, whatever FFmpeg could make of it.
    const int opened = avformat_open_input(&format, nullptr, av_find_input_format("mp4"), &options);
    av_dict_free(&options);
    // avformat_open_input frees a user-supplied context when it fails, so format needs no owner
    // until it succeeds.
    if (opened < 0) return unusable("not a readable MP4 file");
    // formatOwner is declared after ioOwner, so it is destroyed first and the demuxer closes while
    // its input still exists.
    const std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> formatOwner(&format, avformat_close_input);
    // The dimensions the file declares, before anything is decoded.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* stream = format->streams[i]->codecpar;
        if (stream->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        // Any video stream that declares a side over the limit fails the file, not only the one
        // decoded.
        if (auto fault = tooLarge(stream->width, stream->height)) return fault;
    }
    // One picture stream is read; the demuxer skips the others' packets without reading them.
    const AVCodec* decoder = nullptr;
    // av_find_best_stream also returns the decoder for the stream it picks.
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return unusable("no video stream it can decode");
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;

    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (!codec) return unusable("out of memory");
    const std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> codecOwner(&codec, avcodec_free_context);
    if (avcodec_parameters_to_context(codec, parameters) < 0) return unusable("unusable stream parameters");
    // The budget allows kMostFullPictures pictures of the largest size: with a limit of 1000 and
    // four pictures, 4,000,000 pixels, of which a 1000x1000 picture takes 1,000,000.
    const long long largestPicture = static_cast<long long>(side) * side;
    PixelBudget budget{kMostFullPictures * largestPicture};
    // max_pixels refuses any single picture over side·side pixels; a long thin one such as
    // 2000x500 stays within it, and tooLarge catches its side later.
    codec->max_pixels = largestPicture;
    // One decoding thread keeps each buffer request, and so each budget change, on the calling
    // thread.
    codec->thread_count = 1;
    codec->opaque = &budget;
    codec->get_buffer2 = &PixelBudget::buffer;
    if (avcodec_open2(codec, decoder, nullptr) < 0) return unusable("the decoder does not open");
    // The picture's own header, read without decoding: its size, whatever the container said. The parser
    // has a context of its own, so that what it notes does not reach the decoder.
    AVCodecParserContext* parser = av_parser_init(parameters->codec_id);
    const std::unique_ptr<AVCodecParserContext, void (*)(AVCodecParserContext*)> parserOwner(parser, av_parser_close);
    AVCodecContext* header = avcodec_alloc_context3(nullptr);
    const std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> headerOwner(&header, avcodec_free_context);
    if (!header || avcodec_parameters_to_context(header, parameters) < 0) return unusable("out of memory");
    // Each demuxed packet holds a whole picture, so the parser reports on it without buffering for
    // more.
    if (parser) parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    const auto overBudget = [side] {
        return unusable("no picture within " + std::to_string(kMostFullPictures) + " pictures of " +
                        sizeText(side, side) + " decoded");
    };

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const std::unique_ptr<AVPacket*, void (*)(AVPacket**)> packetOwner(&packet, av_packet_free);
    const std::unique_ptr<AVFrame*, void (*)(AVFrame**)> frameOwner(&frame, av_frame_free);
    // The owners are in place before the test, so whichever of the two was allocated is still
    // freed.
    if (!packet || !frame) return unusable("out of memory");
    int packets = 0;
    bool draining = false;
    while (true) {
        // The first pass finds no packet sent and gets EAGAIN, which moves on to reading.
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            if (frame->width <= 0 || frame->height <= 0) return unusable("an empty first frame");
            // The first decoded frame decides: nothing is returned when its sides fit.
            return tooLarge(frame->width, frame->height);
        }
        // The budget is tested before the error code, so running out of pixels is reported as
        // such.
        if (budget.exceeded) return overBudget();
        // Once draining, or on any error but EAGAIN, no frame is coming.
        if (received != AVERROR(EAGAIN) || draining) return unusable("no frame decodes");
        // Only the chosen stream's packets count toward kMostPackets.
        if (packets == kMostPackets)
            return unusable("no picture within the first " + std::to_string(kMostPackets) + " packets");
        const int read = av_read_frame(format, packet);
        if (read < 0) {
            // At the end of the input, a null packet flushes the decoder, and the loop collects
            // any frames it still holds.
            draining = true;
            if (avcodec_send_packet(codec, nullptr) < 0) return unusable("no frame decodes");
            continue;
        }
        if (packet->stream_index != stream) {
            av_packet_unref(packet);
            continue;
        }
        ++packets;
        if (parser) {
            uint8_t* parsed = nullptr;
            int parsedSize = 0;
            // The parser reads the picture header into its own context; width and height stay 0
            // when it learns nothing, and 0 passes tooLarge.
            av_parser_parse2(parser, header, &parsed, &parsedSize, packet->data, packet->size, packet->pts,
                             packet->dts, packet->pos);
            if (auto fault = tooLarge(parser->width, parser->height)) {
                av_packet_unref(packet);
                return fault;
            }
        }
        const int sent = avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        // Sending may run the buffer callback, so the budget is tested before the send result.
        if (budget.exceeded) return overBudget();
        if (sent < 0) return unusable("no frame decodes");
    }
}

}  // namespace backend
