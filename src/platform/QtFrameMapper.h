#pragma once
#include <QVideoFrame>

#include "platform/CameraFrames.h"
#include "platform/CameraService.h"

namespace ekyc {

// Turns Qt Multimedia's video frames into camera frames of the capture library. YUV 4:2:0 (NV12,
// NV21, I420, YV12) for a YUV stream and BGRA/BGRX for a BGRA stream become planes by copying whole
// planes, with their row strides as they are; every other accepted format is converted.
class QtFrameMapper {
public:
    explicit QtFrameMapper(sdk::ImageFormatGroup target) : target_(target) {}

    // Null when the frame cannot be read or its format is not accepted.
    CameraFrame map(const QVideoFrame& frame);

    static bool accepts(QVideoFrameFormat::PixelFormat format);
    // Whether `format` reaches a stream of `target` by plane copies alone.
    static bool copiesPlanes(QVideoFrameFormat::PixelFormat format, sdk::ImageFormatGroup target);

private:
    void copyPlanes(const QVideoFrame& frame, sdk::CameraImage& image) const;
    void convert(const QVideoFrame& frame, sdk::CameraImage& image);

    sdk::ImageFormatGroup target_;
    FramePool pool_;
    FrameConverter converter_;
};

}  // namespace ekyc
