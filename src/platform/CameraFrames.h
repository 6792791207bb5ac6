#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ekyc_sdk/utils/camera_image.h"

struct SwsContext;

namespace ekyc {

// How a camera lays out the frames of its image stream. YUV 4:2:0 comes as Android does it: a luma
// plane and two chroma planes that are views of one interleaved V/U buffer (pixel stride 2, the U
// plane one byte further on), rows padded to 64 bytes; BGRA comes as iOS does it, one plane.
struct FrameLayout {
    sdk::ImageFormatGroup format = sdk::ImageFormatGroup::yuv420;
    QSize size;

    static constexpr int kRowAlignment = 64;

    int lumaRowStride() const;
    int chromaRowStride() const;  // also the BGRA plane's row stride
    // Bytes of each chroma plane: the last row stops at its last sample.
    std::size_t chromaPlaneBytes() const;
    // Gives `frame` this layout's format, size and plane shapes (contents are left as they are).
    void shape(sdk::CameraImage& frame) const;
};

// Total bytes of a frame's planes.
std::size_t frameBytes(const sdk::CameraImage& frame);

// Frames recycled once nobody holds them any more, so a steady stream does not allocate. One thread
// acquires; any thread may hold and drop frames.
class FramePool {
public:
    explicit FramePool(std::size_t capacity = 8) : capacity_(capacity) {}
    // An idle pooled frame, or a new one (kept when there is room).
    std::shared_ptr<sdk::CameraImage> acquire();

private:
    std::size_t capacity_;
    std::vector<std::shared_ptr<sdk::CameraImage>> frames_;
};

// Pixels handed to the converter: an FFmpeg pixel format with its planes.
struct PixelSource {
    int pixelFormat = -1;  // AVPixelFormat
    QSize size;
    std::array<const std::uint8_t*, 4> data{};
    std::array<int, 4> linesize{};
    bool fullRange = true;  // YUV sources: full (JPEG) range or video range

    // Throws std::runtime_error unless each plane holds the rows the size and strides call for.
    void requirePlaneBytes(const std::array<std::size_t, 4>& available) const;

    // The pixels of a QImage (any format; 32-bit RGBA formats are read in place, others converted into
    // `keep`, which must outlive the source).
    static PixelSource fromImage(const QImage& image, QImage& keep);
};

// Scales and converts pictures with libswscale. YUV is written in full range, which is what the
// capture library's YUV conversion reads. Keeps its scaler between calls of the same shape.
class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // `crop` of `source` (empty for all of it) scaled to the layout's size into `frame`, which is
    // shaped first. Throws std::runtime_error when the formats cannot be converted.
    void convert(const PixelSource& source, QRect crop, const FrameLayout& layout, sdk::CameraImage& frame);
    // The same into an RGBA image of `size`, for previews.
    QImage toImage(const PixelSource& source, QRect crop, QSize size);

private:
    SwsContext* context(const PixelSource& source, QSize from, QSize to, int toFormat, bool toFullRange);
    SwsContext* sws_ = nullptr;
};

// The centred part of a `from`-sized picture with the aspect ratio of `to` (what a preview that
// covers `to` shows), with even corners so chroma stays aligned.
QRect coverCrop(QSize from, QSize to);

}  // namespace ekyc
