#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/frame_layout.h"
#include "ekyc_sdk/utils/image_pool.h"
#include "ekyc_sdk/utils/pixel_source.h"

namespace ekyc::sdk {

// A camera frame as the checks see it: converted to RGBA and turned clockwise by the sensor orientation,
// yet converted only where asked, straight into the upright position. The pixels are those of converting
// the whole frame and then turning it. Refers to the frame, which must outlive it.
class UprightFrame : public PixelSource {
public:
    // Nothing for a format other than YUV 4:2:0 or BGRA; throws ImageConversionError for a broken frame,
    // as the conversion does. `degrees` turns the frame clockwise.
    static std::optional<UprightFrame> of(const CameraImage& frame, int degrees);

    QSize size() const override { return size_; }
    // Converts just the pixels asked for.
    void sample(std::span<const int> columns, std::span<const int> rows, std::uint32_t* out) const override;

    // The pixels under `rect`, which must lie inside the frame, in an image from `pool`.
    QImage image(const QRect& rect, ImagePool& pool) const;

private:
    UprightFrame(const FrameLayout& layout, int degrees);
    // Writes the pixels under `rect` to rows `outStride` pixels apart (right angles only).
    void convert(const QRect& rect, std::uint32_t* out, std::ptrdiff_t outStride) const;

    FrameLayout layout_;
    int quarterTurns_ = 0;
    QSize size_;
    // Angles other than right ones take the plain way: the whole frame converted, then turned.
    QImage turned_;
};

// A rectangle of an upright frame seen as a picture of its own: sampling it reads the frame's pixels
// under the rectangle, without converting the rest. Keeps its own view of the frame, which must outlive it.
class UprightFramePart : public PixelSource {
public:
    // `rect` must lie inside `frame`.
    UprightFramePart(UprightFrame frame, const QRect& rect) : frame_(std::move(frame)), rect_(rect) {}

    QSize size() const override { return rect_.size(); }
    void sample(std::span<const int> columns, std::span<const int> rows, std::uint32_t* out) const override;

private:
    UprightFrame frame_;
    QRect rect_;
    mutable std::vector<int> columns_, rows_;
};

// A frame turned upright, or a rectangle of it, converted only when asked: what a detection reply hands
// on as its full image and its crop. The face check samples its model inputs straight from the frame and
// never needs the whole picture. Shares the frame with its copies.
class UprightImage {
public:
    UprightImage() = default;
    // The whole frame. Throws ImageConversionError for a frame that does not convert.
    UprightImage(std::shared_ptr<const CameraImage> frame, int degrees);
    // The part under `rect`, which must lie inside the upright frame.
    UprightImage(std::shared_ptr<const CameraImage> frame, int degrees, const QRect& rect);

    bool isNull() const { return !frame_; }
    QSize size() const { return rect_.size(); }
    // The pixels of converting the whole frame, turning it and cutting the part out; a null image for no frame.
    QImage toImage() const;
    // The same pixels, sampled where asked. Only for an image that is not null.
    UprightFramePart pixels() const;

private:
    std::shared_ptr<const CameraImage> frame_;
    int degrees_ = 0;
    QRect rect_;
};

}  // namespace ekyc::sdk
