#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ekyc_sdk/utils/camera_image.h"

namespace ekyc::sdk {

// Where the pixels of a camera frame lie in its planes, checked once: every row and chroma sample the
// frame's size and strides claim is inside its planes. Pixels are then read without further checks.
class FrameLayout {
public:
    // Nothing for a format other than YUV 4:2:0 or BGRA; throws ImageConversionError for a broken frame.
    static std::optional<FrameLayout> of(const CameraImage& frame);
    static FrameLayout yuv420(const CameraImage& frame);
    static FrameLayout bgra8888(const CameraImage& frame);

    // Size of the converted image: the frame's for YUV, plane 0's for BGRA.
    int width() const { return width_; }
    int height() const { return height_; }

    // Converts columns [x, x + columns) of rows [y, y + rows) to RGBA pixels (red in the lowest byte), row r
    // at out + r * outStride. The block must lie inside the image.
    void convert(int x, int y, int columns, int rows, std::uint32_t* out, std::ptrdiff_t outStride) const;
    // One pixel, the value convert() gives it.
    std::uint32_t pixel(int x, int y) const;

    // Memory convertTurned works in, kept by the caller from one call to the next.
    struct TurnScratch {
        std::vector<std::uint8_t> luma, u, v;
        std::vector<std::int16_t> offsets;
        std::vector<std::uint32_t> row;
    };
    // Whether convertTurned takes this frame (YUV 4:2:0); others are converted, then turned.
    bool turnsWhileConverting() const { return kind_ == Kind::yuv420; }
    // Converts the block of `columns` x `rows` pixels at (x, y) turned clockwise by one (`quarterTurns` 1)
    // or three right angles: `columns` output rows of `rows` pixels. The luma and chroma samples are turned
    // first, in `scratch`, and the output written row by row.
    void convertTurned(int x, int y, int columns, int rows, int quarterTurns, std::uint32_t* out,
                       std::ptrdiff_t outStride, TurnScratch& scratch) const;
    // Asks the memory for the samples of a block that will be converted next (a hint; reads nothing).
    void prefetch(int x, int y, int columns, int rows) const;

private:
    enum class Kind { yuv420, bgra8888 };
    struct Samples {
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        std::ptrdiff_t rowStride = 0;
        int pixelStride = 1;
    };

    void convertYuv(int x, int y, int columns, int rows, std::uint32_t* out, std::ptrdiff_t outStride) const;

    Kind kind_ = Kind::yuv420;
    int width_ = 0;
    int height_ = 0;
    Samples first_;  // luma, or the BGRA bytes
    Samples u_;
    Samples v_;
};

}  // namespace ekyc::sdk
