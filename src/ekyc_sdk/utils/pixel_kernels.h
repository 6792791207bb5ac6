#pragma once
// The per-pixel loops of the frame conversion, written for speed: fixed point, SIMD where the CPU has it.
#include <cstddef>
#include <cstdint>

namespace ekyc::sdk::kernels {

// One row of chroma samples, `stride` bytes apart, with `available` bytes readable from `bytes`.
struct ChromaRow {
    const std::uint8_t* bytes;
    int stride;
    std::size_t available;
};

// Per chroma sample, the exact integer each channel adds to Y before clamping (see yuv2rgb):
// red from V, blue from U, green from both, for `count` samples of each row.
// The outputs must have room for `count` rounded up to a multiple of 16.
void chromaOffsets(ChromaRow u, ChromaRow v, int count, std::int16_t* red, std::int16_t* green, std::int16_t* blue);

// One row of RGBA pixels (red in the lowest byte, alpha 255): pixel x is Y[x] plus the offsets of
// chroma sample x / 2, clamped to 0..255.
void yuvRow(const std::uint8_t* luma, const std::int16_t* red, const std::int16_t* green, const std::int16_t* blue,
            int width, std::uint32_t* out);

// One row of B, G, R, A bytes as R, G, B, A pixels.
void bgraRow(const std::uint8_t* src, int width, std::uint32_t* out);

// One pixel of the YUV conversion, in the same integers as the row kernels.
std::uint32_t yuvPixel(int y, int u, int v);
// One B, G, R, A pixel as R, G, B, A.
std::uint32_t bgraPixel(const std::uint8_t* src);

// dst[c * dstStride + r] = src[r * srcStride + c] for rows r < `rows` and columns c < `columns`, on bytes
// (transposeBytes) or on two-byte elements (transposePairs). Strides are in bytes and may be negative.
void transposeBytes(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows, int columns, std::uint8_t* dst,
                    std::ptrdiff_t dstStride);
void transposePairs(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows, int columns, std::uint8_t* dst,
                    std::ptrdiff_t dstStride);

// Copies a `width` x `height` block of pixels turned clockwise by `quarterTurns` (0 to 3) right angles.
// `out` is the top-left of the turned block (height x width when the turn is odd). Strides are in pixels.
void placeTurned(const std::uint32_t* in, std::ptrdiff_t inStride, int width, int height, int quarterTurns,
                 std::uint32_t* out, std::ptrdiff_t outStride);

}  // namespace ekyc::sdk::kernels
