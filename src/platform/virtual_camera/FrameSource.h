#pragma once
#include <QImage>
#include <QString>
#include <memory>

#include "platform/CameraFrames.h"
#include "platform/virtual_camera/VideoFile.h"

namespace ekyc {

// What a virtual camera films: a picture held still, or a video played in a loop. Each frame covers
// the frame size the way a preview covers a screen (scaled, the overflow cut equally from both sides).
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Writes the next frame into `frame` (shaped to `layout`) and gives the picture it shows, at the
    // frame's size. Throws std::runtime_error when the source fails.
    virtual QImage next(const FrameLayout& layout, sdk::CameraImage& frame) = 0;

    // A picture or a video, told apart by the file name; throws std::runtime_error when it cannot be read.
    static std::unique_ptr<FrameSource> open(const QString& path);
    static bool isPicture(const QString& path);
    static bool isVideo(const QString& path);
};

// A still picture: converted once per layout, then copied into each frame.
class PictureSource : public FrameSource {
public:
    explicit PictureSource(QImage picture);
    QImage next(const FrameLayout& layout, sdk::CameraImage& frame) override;

private:
    void prepare(const FrameLayout& layout);

    QImage picture_;
    FrameLayout layout_;
    QImage shown_;
    sdk::CameraImage prepared_;
};

// A video file, one decoded frame per camera frame, from the start again after the last.
class VideoSource : public FrameSource {
public:
    explicit VideoSource(const QString& path) : reader_(path) {}
    QImage next(const FrameLayout& layout, sdk::CameraImage& frame) override;

private:
    VideoFileReader reader_;
    FrameConverter frames_;
    FrameConverter pictures_;
};

}  // namespace ekyc
