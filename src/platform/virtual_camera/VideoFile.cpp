/*
 * Wraps FFmpeg in two classes. VideoFileReader decodes the best video stream of a file. Mp4Writer
 * encodes camera images as H.264 into an MP4 file. Each owns raw FFmpeg objects and frees them in
 * one release function, which the constructors also call before rethrowing. FFmpeg failures become
 * std::runtime_error with FFmpeg's error text appended. The reader follows FFmpeg's
 * send-packet/receive-frame cycle and drains the decoder at the end of the file. The writer
 * converts each image into one reused YUV 4:2:0 frame, sends it, and writes every packet that is
 * ready.
 */
#include "platform/virtual_camera/VideoFile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace ekyc {
namespace {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg and x264 report progress and statistics on stderr; only errors are of interest here.
void quietLogs() {
    // A function-local static is initialized exactly once, even when readers and writers are made
    // on several threads at the same time.
    static const bool once = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)once;
}

// Produces "what: FFmpeg's text for code"; the code must be an FFmpeg error value.
[[noreturn]] void fail(const std::string& what, int code) { throw std::runtime_error(what + ": " + errorText(code)); }

// The deprecated full-range ("J") formats name their range in the format; the scaler wants it apart.
AVPixelFormat withoutRangeSuffix(AVPixelFormat format, bool& fullRange) {
    // Only the J formats set fullRange; any other format leaves the caller's value, which pixels
    // takes from the frame's color_range.
    switch (format) {
        case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
        default: return format;
    }
}

}  // namespace

VideoFileReader::VideoFileReader(const QString& path) {
    quietLogs();
    const QByteArray file = path.toUtf8();
    // This call is outside the try: on failure FFmpeg frees the context and leaves format_ null,
    // so there is nothing to release.
    if (int rc = avformat_open_input(&format_, file.constData(), nullptr, nullptr); rc < 0)
        fail("cannot open " + file.toStdString(), rc);
    try {
        // Reads ahead into the file so that the stream parameters hold the size and pixel format
        // before the decoder is set up from them.
        if (int rc = avformat_find_stream_info(format_, nullptr); rc < 0) fail("cannot read " + file.toStdString(), rc);
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder) fail(file.toStdString() + " has no video", stream_);
        codec_ = avcodec_alloc_context3(decoder);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        // A single check covers all three allocations; release accepts whichever of them are still
        // null.
        if (!codec_ || !packet_ || !frame_) throw std::runtime_error("out of memory");
        if (int rc = avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar); rc < 0)
            fail("cannot set up the decoder", rc);
        codec_->thread_count = 2;
        if (int rc = avcodec_open2(codec_, decoder, nullptr); rc < 0) fail("cannot open the decoder", rc);
    } catch (...) {
        release();
        throw;
    }
}

VideoFileReader::~VideoFileReader() { release(); }

// Each FFmpeg free function accepts a null object and nulls the pointer it is given, so release
// also works on a partly built reader.
void VideoFileReader::release() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

// Return code 0 means a frame is ready. EAGAIN means the decoder needs more packets. EOF means a
// flushed decoder has nothing left. Any other code throws.
bool VideoFileReader::receive() {
    const int rc = avcodec_receive_frame(codec_, frame_);
    if (rc == 0) return true;
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return false;
    fail("cannot decode", rc);
}

// Takes a frame the decoder already holds before reading more packets. At the end of the file, a
// null packet puts the decoder into draining mode, so it gives up its delayed frames. Once those
// run out while draining_ is set, null marks the end. Packets of other streams are released and
// skipped. Each sent packet is unreferenced at once, because the decoder keeps its own reference.
const AVFrame* VideoFileReader::next() {
    for (;;) {
        if (receive()) return frame_;
        if (draining_) return nullptr;
        const int rc = av_read_frame(format_, packet_);
        if (rc == AVERROR_EOF) {
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (rc < 0) fail("cannot read a packet", rc);
        if (packet_->stream_index == stream_) {
            const int sent = avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN)) fail("cannot decode", sent);
        } else {
            av_packet_unref(packet_);
        }
    }
}

// Seeks to timestamp 0 in the stream's time base, landing on a keyframe at or before it. The flush
// discards the decoder's buffered frames. Clearing draining_ makes next read packets again after
// an earlier end.
void VideoFileReader::rewind() {
    av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_);
    draining_ = false;
}

QSize VideoFileReader::size() const { return {codec_->width, codec_->height}; }

QString VideoFileReader::codecName() const { return QString::fromLatin1(avcodec_get_name(codec_->codec_id)); }

// The pointers are borrowed from the frame, so the source is only valid while the frame is, that
// is, until the reader's next call to next.
PixelSource VideoFileReader::pixels(const AVFrame& frame) {
    PixelSource source;
    source.fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    source.pixelFormat = withoutRangeSuffix(static_cast<AVPixelFormat>(frame.format), source.fullRange);
    source.size = QSize(frame.width, frame.height);
    for (int p = 0; p < 4; ++p) {
        source.data[p] = frame.data[p];
        source.linesize[p] = frame.linesize[p];
    }
    return source;
}

Mp4Writer::Mp4Writer(const QString& path, QSize frameSize, int framesPerSecond)
    : size_(frameSize.width() & ~1, frameSize.height() & ~1) {
    quietLogs();
    // Also catches a width or height of 1, which rounds down to 0.
    if (size_.isEmpty() || framesPerSecond <= 0) throw std::runtime_error("nothing to record");
    const QByteArray file = path.toUtf8();
    try {
        // The muxer is named explicitly, so the container is MP4 whatever the file's suffix.
        if (int rc = avformat_alloc_output_context2(&format_, nullptr, "mp4", file.constData()); rc < 0)
            fail("cannot make " + file.toStdString(), rc);
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!encoder) throw std::runtime_error("no H.264 encoder in this FFmpeg");
        AVStream* stream = avformat_new_stream(format_, nullptr);
        codec_ = avcodec_alloc_context3(encoder);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!stream || !codec_ || !frame_ || !packet_) throw std::runtime_error("out of memory");
        streamIndex_ = stream->index;
        codec_->width = size_.width();
        codec_->height = size_.height();
        // A time base of 1/fps makes each pts a frame count; at 30 fps, frame 45 plays at 1.5 s. A
        // GOP of fps puts a keyframe every second. Without B-frames, packets come out in frame
        // order.
        codec_->time_base = {1, framesPerSecond};
        codec_->framerate = {framesPerSecond, 1};
        codec_->gop_size = framesPerSecond;
        codec_->max_b_frames = 0;
        codec_->pix_fmt = AV_PIX_FMT_YUV420P;
        codec_->color_range = AVCOL_RANGE_JPEG;  // the camera's YUV is full range
        codec_->thread_count = 2;
        // MP4 keeps the codec headers in extradata rather than in the stream; this flag has to be
        // set before avcodec_open2.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(codec_->priv_data, "preset", "veryfast", 0);
        if (int rc = avcodec_open2(codec_, encoder, nullptr); rc < 0) fail("cannot open the H.264 encoder", rc);
        // Copied after the encoder is opened, so that the extradata it produced goes into the
        // stream parameters.
        if (int rc = avcodec_parameters_from_context(stream->codecpar, codec_); rc < 0)
            fail("cannot describe the stream", rc);
        // avformat_write_header may replace this with the muxer's own time base, which is why
        // drain rescales every packet.
        stream->time_base = codec_->time_base;
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = size_.width();
        frame_->height = size_.height();
        frame_->color_range = AVCOL_RANGE_JPEG;
        // Allocates the planes with aligned row strides; fill always writes rows by
        // frame_->linesize, not by width.
        if (int rc = av_frame_get_buffer(frame_, 0); rc < 0) fail("cannot allocate a frame", rc);
        if (int rc = avio_open(&format_->pb, file.constData(), AVIO_FLAG_WRITE); rc < 0)
            fail("cannot write " + file.toStdString(), rc);
        if (int rc = avformat_write_header(format_, nullptr); rc < 0) fail("cannot write the MP4 header", rc);
    } catch (...) {
        release();
        throw;
    }
}

Mp4Writer::~Mp4Writer() { release(); }

void Mp4Writer::release() {
    sws_freeContext(sws_);
    sws_ = nullptr;
    // After finish, avio_closep has already nulled pb, so the file is not closed twice.
    if (format_ && format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
    // avformat_free_context frees the streams but does not null the pointer it is given.
    format_ = nullptr;
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

// A larger image is cropped to size_ (an odd last column or row is lost); a smaller one throws.
void Mp4Writer::fill(const sdk::CameraImage& image) {
    if (image.width < size_.width() || image.height < size_.height())
        throw std::runtime_error("a frame of another size");
    // The encoder may still hold a reference to the buffer sent last time; if so, this gives
    // frame_ a fresh buffer instead of overwriting a frame in use.
    if (int rc = av_frame_make_writable(frame_); rc < 0) fail("cannot write into the frame", rc);
    const int width = size_.width(), height = size_.height();
    if (image.format == sdk::ImageFormatGroup::yuv420 && image.planes.size() >= 3) {
        const sdk::Plane& luma = image.planes[0];
        // The last row only needs width bytes, not a full stride: for 640x480 with 704-byte rows,
        // at least 704*479+640 bytes.
        if (luma.bytes.size() < std::size_t(luma.bytesPerRow) * (height - 1) + width)
            throw std::runtime_error("a short luma plane");
        for (int y = 0; y < height; ++y)
            std::memcpy(frame_->data[0] + std::ptrdiff_t{y} * frame_->linesize[0],
                        luma.bytes.data() + std::ptrdiff_t{y} * luma.bytesPerRow, std::size_t(width));
        // Chroma samples at any pixel stride, into the encoder's planar rows.
        for (int p = 1; p < 3; ++p) {
            const sdk::Plane& chroma = image.planes[p];
            // Without bytesPerPixel the chroma plane is planar (step 1). A step of 2 takes every
            // second byte. For 640x480 with 640-byte rows and step 2, the plane needs
            // 640*239+2*319+1 bytes.
            const int step = chroma.bytesPerPixel.value_or(1);
            const int cw = width / 2, ch = height / 2;
            if (chroma.bytes.size() < std::size_t(chroma.bytesPerRow) * (ch - 1) + std::size_t(step) * (cw - 1) + 1)
                throw std::runtime_error("a short chroma plane");
            for (int y = 0; y < ch; ++y) {
                const std::uint8_t* from = chroma.bytes.data() + std::ptrdiff_t{y} * chroma.bytesPerRow;
                std::uint8_t* to = frame_->data[p] + std::ptrdiff_t{y} * frame_->linesize[p];
                for (int x = 0; x < cw; ++x) to[x] = from[x * step];
            }
        }
        return;
    }
    if (image.format == sdk::ImageFormatGroup::bgra8888 && !image.planes.empty()) {
        PixelSource source;
        source.pixelFormat = AV_PIX_FMT_BGRA;
        source.size = QSize(image.width, image.height);
        source.data[0] = image.planes[0].bytes.data();
        source.linesize[0] = image.planes[0].bytesPerRow;
        source.requirePlaneBytes({image.planes[0].bytes.size(), 0, 0, 0});
        // Only the even-sized top-left part is encoded.
        sws_ = sws_getCachedContext(sws_, width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                    nullptr, nullptr, nullptr);
        // A cached context is reused while the sizes and formats stay the same.
        if (!sws_) throw std::runtime_error("cannot convert BGRA frames");
        const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
        // Full range on both sides with BT.601 coefficients, matching the full-range flag set on
        // the encoder and the frame. Brightness is 0; contrast and saturation are 1<<16, which is
        // 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(sws_, bt601, 1, bt601, 1, 0, 1 << 16, 1 << 16);
        sws_scale(sws_, source.data.data(), source.linesize.data(), 0, height, frame_->data, frame_->linesize);
        return;
    }
    throw std::runtime_error("a frame of an unknown format");
}

// The pts is the number of frames sent so far, so frame n plays at n / fps. written_ grows only
// after the encoder has accepted the frame.
void Mp4Writer::write(const sdk::CameraImage& image) {
    if (finished_) throw std::runtime_error("the recording is finished");
    fill(image);
    frame_->pts = written_;
    if (int rc = avcodec_send_frame(codec_, frame_); rc < 0) fail("cannot encode", rc);
    ++written_;
    drain();
}

// EAGAIN means the encoder wants more input; EOF means it has been flushed completely. Timestamps
// are converted from 1/fps to the stream's time base before muxing.
void Mp4Writer::drain() {
    for (;;) {
        const int rc = avcodec_receive_packet(codec_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        if (rc < 0) fail("cannot encode", rc);
        av_packet_rescale_ts(packet_, codec_->time_base, format_->streams[streamIndex_]->time_base);
        packet_->stream_index = streamIndex_;
        // The muxer takes over the packet's data and leaves packet_ blank for the next receive.
        if (int written = av_interleaved_write_frame(format_, packet_); written < 0) fail("cannot write", written);
    }
}

// finished_ is set first, so a failing finish is not retried and later writes throw. The null
// frame flushes the encoder, so drain ends on EOF after the last packet. Closing pb nulls it, so
// release leaves the file alone.
void Mp4Writer::finish() {
    if (finished_) return;
    finished_ = true;
    if (int rc = avcodec_send_frame(codec_, nullptr); rc < 0) fail("cannot flush the encoder", rc);
    drain();
    if (int rc = av_write_trailer(format_); rc < 0) fail("cannot complete the MP4 file", rc);
    if (int rc = avio_closep(&format_->pb); rc < 0) fail("cannot close the MP4 file", rc);
}

}  // namespace ekyc
