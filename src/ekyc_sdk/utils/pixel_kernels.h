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

}  // namespace ekyc::sdk::kernels
