#pragma once
#include <QSize>
#include <QString>
#include <cstdint>

#include "ekyc_sdk/utils/camera_image.h"
#include "platform/CameraFrames.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace ekyc {

// Reads the first video stream of a file frame by frame with libavformat and libavcodec.
class VideoFileReader {
public:
    // Throws std::runtime_error when the file has no decodable video.
    explicit VideoFileReader(const QString& path);
    ~VideoFileReader();
    VideoFileReader(const VideoFileReader&) = delete;
    VideoFileReader& operator=(const VideoFileReader&) = delete;

    // The next frame, valid until the next call; null at the end of the file.
    const AVFrame* next();
    // Back to the first frame.
    void rewind();

    QSize size() const;
    QString codecName() const;
    // The frame's pixels as the converter reads them.
    static PixelSource pixels(const AVFrame& frame);

private:
    bool receive();
    void release();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    bool draining_ = false;
};

// Writes camera frames into an MP4 file as H.264 at a constant frame rate (frame n at n / fps).
// Odd frame sizes lose their last column or row.
class Mp4Writer {
public:
    // Throws std::runtime_error when the file or the encoder cannot be opened.
    Mp4Writer(const QString& path, QSize frameSize, int framesPerSecond);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // Throws std::runtime_error on an encoding or writing failure, or for a frame of another size.
    void write(const sdk::CameraImage& frame);
    // Flushes the encoder and completes the file; throws on failure. Later calls do nothing.
    void finish();

    int framesWritten() const { return written_; }

private:
    void fill(const sdk::CameraImage& frame);
    void drain();
    void release();

    QSize size_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int streamIndex_ = -1;
    int written_ = 0;
    bool finished_ = false;
    SwsContext* sws_ = nullptr;  // BGRA frames to the encoder's planar YUV
};

}  // namespace ekyc
