/*
 * Converts YUV 4:2:0 or BGRA camera frames to RGBA pixels, block by block. A factory checks that
 * the frame's sizes and strides fit its plane bytes, throwing ImageConversionError otherwise, then
 * keeps raw pointers into the frame's plane vectors, so the frame must outlive the layout
 * unchanged. The conversion, turning, single-pixel and prefetch methods then read those planes
 * with no checks of their own, so every block passed must lie inside the image. convertTurned
 * reuses buffers in a TurnScratch the caller keeps between calls.
 */
#include "ekyc_sdk/utils/frame_layout.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ekyc_sdk/utils/inage_utils.h"
#include "ekyc_sdk/utils/pixel_kernels.h"

namespace ekyc::sdk {
namespace {

[[noreturn]] void fail(const std::string& what) { throw ImageConversionError(what); }

// Checks that `rows` rows of `rowBytes` bytes, `stride` apart, lie inside the plane.
void requireRows(const Plane& plane, const char* name, std::int64_t rows, std::int64_t stride,
                 std::int64_t rowBytes) {
    // The last row needs only rowBytes, not a full stride: 480 rows of 640 luma bytes, 640 apart,
    // need 479 * 640 + 640 = 307200 bytes; 64-bit arithmetic keeps large frames from overflowing.
    const std::int64_t needed = (rows - 1) * stride + rowBytes;
    if (static_cast<std::int64_t>(plane.bytes.size()) < needed)
        fail(std::string(name) + " holds " + std::to_string(plane.bytes.size()) + " bytes, the frame needs " +
             std::to_string(needed));
}

}  // namespace

// JPEG and unknown frames give nothing; broken YUV or BGRA frames throw.
std::optional<FrameLayout> FrameLayout::of(const CameraImage& frame) {
    switch (frame.format) {
    case ImageFormatGroup::yuv420:
        return yuv420(frame);
    case ImageFormatGroup::bgra8888:
        return bgra8888(frame);
    default:
        return std::nullopt;
    }
}

FrameLayout FrameLayout::yuv420(const CameraImage& frame) {
    const int width = frame.width;
    const int height = frame.height;
    if (width <= 0 || height <= 0) fail("frame size " + std::to_string(width) + "x" + std::to_string(height));
    if (frame.planes.size() < 3) fail("a YUV 4:2:0 frame needs 3 planes, got " + std::to_string(frame.planes.size()));
    const Plane& lumaPlane = frame.planes[0];
    const Plane& uPlane = frame.planes[1];
    const Plane& vPlane = frame.planes[2];
    // The U plane must state its pixel stride; the V plane falls back to U's when it states none.
    if (!uPlane.bytesPerPixel) fail("plane 1 has no bytes per pixel");
    const int uPixelStride = *uPlane.bytesPerPixel;
    const int vPixelStride = vPlane.bytesPerPixel.value_or(uPixelStride);
    // Chroma covers half the size rounded up: a 641-pixel-wide frame has 321 chroma samples per
    // row.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    if (lumaPlane.bytesPerRow < width) fail("plane 0 rows are shorter than the frame width");
    if (uPixelStride <= 0 || vPixelStride <= 0) fail("chroma bytes per pixel must be positive");
    if (uPlane.bytesPerRow <= 0 || vPlane.bytesPerRow <= 0) fail("chroma bytes per row must be positive");
    requireRows(lumaPlane, "plane 0", height, lumaPlane.bytesPerRow, width);
    // A chroma row only needs bytes up to its last sample: 320 samples two bytes apart take 639
    // bytes, not 640.
    requireRows(uPlane, "plane 1", chromaHeight, uPlane.bytesPerRow, std::int64_t{chromaWidth - 1} * uPixelStride + 1);
    requireRows(vPlane, "plane 2", chromaHeight, vPlane.bytesPerRow, std::int64_t{chromaWidth - 1} * vPixelStride + 1);

    FrameLayout layout;
    layout.kind_ = Kind::yuv420;
    layout.width_ = width;
    layout.height_ = height;
    layout.first_ = {lumaPlane.bytes.data(), lumaPlane.bytes.size(), lumaPlane.bytesPerRow, 1};
    layout.u_ = {uPlane.bytes.data(), uPlane.bytes.size(), uPlane.bytesPerRow, uPixelStride};
    layout.v_ = {vPlane.bytes.data(), vPlane.bytes.size(), vPlane.bytesPerRow, vPixelStride};
    return layout;
}

FrameLayout FrameLayout::bgra8888(const CameraImage& frame) {
    if (frame.planes.empty()) fail("a BGRA frame needs a plane");
    const Plane& plane = frame.planes[0];
    // The BGRA image size comes from plane 0, not from the frame's width and height.
    if (!plane.width || !plane.height) fail("plane 0 of a BGRA frame has no width or height");
    const int width = *plane.width;
    const int height = *plane.height;
    if (width <= 0 || height <= 0) fail("plane size " + std::to_string(width) + "x" + std::to_string(height));
    const std::int64_t rowBytes = std::int64_t{width} * 4;
    if (plane.bytesPerRow < rowBytes) fail("plane 0 rows are shorter than 4 bytes per pixel");
    requireRows(plane, "plane 0", height, plane.bytesPerRow, rowBytes);

    FrameLayout layout;
    layout.kind_ = Kind::bgra8888;
    layout.width_ = width;
    layout.height_ = height;
    layout.first_ = {plane.bytes.data(), plane.bytes.size(), plane.bytesPerRow, 4};
    return layout;
}

void FrameLayout::convert(int x, int y, int columns, int rows, std::uint32_t* out, std::ptrdiff_t outStride) const {
    if (kind_ == Kind::yuv420) {
        convertYuv(x, y, columns, rows, out, outStride);
        return;
    }
    for (int r = 0; r < rows; ++r)
        kernels::bgraRow(first_.bytes + (y + r) * first_.rowStride + std::ptrdiff_t{x} * 4, columns, out + r * outStride);
}

void FrameLayout::convertYuv(int x, int y, int columns, int rows, std::uint32_t* out, std::ptrdiff_t outStride) const {
    // Pixel x takes chroma sample x / 2: convert from the even column at or before x, and drop the first
    // pixel through a row buffer when x is odd.
    const int lead = x & 1;
    // For x = 5, columns = 4: lead 1, start 4, span 5, firstSample 2 and samples 3, the chroma
    // columns 2 to 4 that pixels 4 to 8 use.
    const int start = x - lead;
    const int span = columns + lead;
    const int firstSample = start / 2;
    const int samples = (span + 1) / 2;
    // Chroma offsets of one chroma row, with room for whole SIMD blocks.
    const std::size_t room = static_cast<std::size_t>(samples + 15) / 16 * 16;
    // One allocation holds the red, green and blue offset arrays back to back, each room entries
    // long, room being samples rounded up to 16.
    std::vector<std::int16_t> offsets(room * 3);
    std::int16_t* dr = offsets.data();
    std::int16_t* dg = dr + room;
    std::int16_t* db = dg + room;
    std::vector<std::uint32_t> shifted(lead ? static_cast<std::size_t>(span) : 0);

    // Offsets are rebuilt only when the chroma row changes, so neighbouring luma rows share them;
    // -1 forces the first build. With y = 3, row 3 uses chroma row 1, rows 4 and 5 chroma row 2.
    int chromaRow = -1;
    for (int r = 0; r < rows; ++r) {
        const int row = y + r;
        if (row / 2 != chromaRow) {
            chromaRow = row / 2;
            auto samplesOf = [&](const Samples& plane) {
                // Offset of this chroma row's first needed sample; the kernel also gets the plane
                // bytes left from there.
                const std::size_t at =
                    static_cast<std::size_t>(chromaRow) * plane.rowStride + std::size_t{1} * firstSample * plane.pixelStride;
                return kernels::ChromaRow{plane.bytes + at, plane.pixelStride, plane.size - at};
            };
            kernels::chromaOffsets(samplesOf(u_), samplesOf(v_), samples, dr, dg, db);
        }
        // Luma is read from the even column start, matching the first chroma sample.
        const std::uint8_t* luma = first_.bytes + row * first_.rowStride + start;
        std::uint32_t* target = out + r * outStride;
        if (lead) {
            // span pixels go to the buffer and all but the first are copied out, leaving exactly
            // columns pixels from x.
            kernels::yuvRow(luma, dr, dg, db, span, shifted.data());
            std::memcpy(target, shifted.data() + 1, static_cast<std::size_t>(columns) * 4);
        } else {
            kernels::yuvRow(luma, dr, dg, db, span, target);
        }
    }
}

void FrameLayout::convertTurned(int x, int y, int columns, int rows, int quarterTurns, std::uint32_t* out,
                                std::ptrdiff_t outStride, TurnScratch& scratch) const {
    // Only quarterTurns == 1 turns clockwise; any other value takes the three-turn path.
    const bool clockwise = quarterTurns == 1;
    // Output row k is source column x + k (clockwise) or x + columns - 1 - k; along it, pixel i is source row
    // y + rows - 1 - i (clockwise) or y + i. Pixels pair on chroma samples by their source row: when the first
    // pixel's row does not start a pair, a spare slot goes in front so slot s takes chroma sample s / 2.
    const int firstRow = clockwise ? y + rows - 1 : y;
    // Clockwise with y = 0, rows = 4: firstRow 3, lead 0, span 4, samples 2, topSample 1.
    // Counterclockwise with y = 1, rows = 4: lead 1, span 5, samples 3, and slots 1 to 4 take
    // chroma rows 0, 1, 1, 2 for source rows 1 to 4.
    const int lead = clockwise ? 1 - (firstRow & 1) : (firstRow & 1);
    const int span = lead + rows;
    const int samples = (span + 1) / 2;
    // Chroma rows along the output: from `topSample` down (clockwise) or up.
    const int topSample = clockwise ? firstRow / 2 : y / 2;
    const int firstColumnSample = x / 2;
    // Chroma columns the block touches: x = 5, columns = 4 covers columns 2 to 4, so 3.
    const int columnSamples = (x + columns - 1) / 2 - firstColumnSample + 1;

    // Each turned luma row, one per output row, is padded to a multiple of 16 bytes.
    const std::ptrdiff_t lumaStride = (span + 15) / 16 * 16;
    scratch.luma.resize(static_cast<std::size_t>(lumaStride) * columns);
    std::uint8_t* luma = scratch.luma.data();
    // Clockwise reads climb from the bottom source row, hence the negative stride.
    const std::ptrdiff_t srcStride = clockwise ? -first_.rowStride : first_.rowStride;
    const std::uint8_t* lumaFrom = first_.bytes + std::ptrdiff_t{firstRow} * first_.rowStride + x;
    if (clockwise)
        kernels::transposeBytes(lumaFrom, srcStride, rows, columns, luma + lead, lumaStride);
    else  // source column x + j lands on output row columns - 1 - j
        kernels::transposeBytes(lumaFrom, srcStride, rows, columns, luma + (columns - 1) * lumaStride + lead,
                                -lumaStride);
    // The spare slot's byte is zeroed so its conversion reads a defined value; that pixel is
    // dropped later.
    if (lead)
        for (int k = 0; k < columns; ++k) luma[k * lumaStride] = 0;

    // Each chroma column turned into a row of samples, one byte apart, or two for interleaved planes.
    struct TurnedChroma {
        const std::uint8_t* bytes;
        std::ptrdiff_t rowStride;
        // Bytes between samples in a turned row: 2 when interleaved pairs were kept.
        int stride;
        std::size_t available;
    };
    auto turnChroma = [&](const Samples& plane, std::vector<std::uint8_t>& buffer) {
        const std::ptrdiff_t from = std::ptrdiff_t{topSample} * plane.rowStride +
                                    std::ptrdiff_t{firstColumnSample} * plane.pixelStride;
        const std::ptrdiff_t step = clockwise ? -plane.rowStride : plane.rowStride;
        const int lastRow = clockwise ? topSample - (samples - 1) : topSample + samples - 1;
        // Pairs read the byte after each sample: only where the plane holds it.
        const std::ptrdiff_t lastByte = std::ptrdiff_t{std::max(topSample, lastRow)} * plane.rowStride +
                                        std::ptrdiff_t{firstColumnSample + columnSamples - 1} * plane.pixelStride + 1;
        // Interleaved planes are transposed two bytes at a time, which also copies the byte after
        // each sample; this is taken only when that byte after the last sample lies in the plane,
        // otherwise bytes are copied singly.
        const bool pairs = plane.pixelStride == 2 && static_cast<std::size_t>(lastByte) < plane.size;
        const int stride = pairs ? 2 : 1;
        // Rows padded to 32 bytes: 3 samples two bytes apart take 6 bytes, rounded to 32.
        const std::ptrdiff_t rowStride = (std::ptrdiff_t{samples} * stride + 31) / 32 * 32;
        buffer.resize(static_cast<std::size_t>(rowStride) * columnSamples);
        if (pairs) {
            kernels::transposePairs(plane.bytes + from, step, samples, columnSamples, buffer.data(), rowStride);
        } else if (plane.pixelStride == 1) {
            kernels::transposeBytes(plane.bytes + from, step, samples, columnSamples, buffer.data(), rowStride);
        } else {
            // Any other pixel stride is gathered one sample at a time.
            for (int m = 0; m < samples; ++m)
                for (int c = 0; c < columnSamples; ++c)
                    buffer[c * rowStride + m] = plane.bytes[from + m * step + std::ptrdiff_t{c} * plane.pixelStride];
        }
        return TurnedChroma{buffer.data(), rowStride, stride, buffer.size()};
    };
    const TurnedChroma u = turnChroma(u_, scratch.u);
    const TurnedChroma v = turnChroma(v_, scratch.v);

    const std::size_t room = static_cast<std::size_t>(samples + 15) / 16 * 16;
    scratch.offsets.resize(room * 3);
    std::int16_t* dr = scratch.offsets.data();
    std::int16_t* dg = dr + room;
    std::int16_t* db = dg + room;
    if (lead) scratch.row.resize(static_cast<std::size_t>(span));
    int offsetsOf = -1;
    for (int k = 0; k < columns; ++k) {
        const int column = clockwise ? x + k : x + columns - 1 - k;
        // c is this output row's chroma column counted from the block's first; offsets are rebuilt
        // only when c changes, so the two output rows from one chroma column share them.
        const int c = column / 2 - firstColumnSample;
        if (c != offsetsOf) {
            offsetsOf = c;
            auto row = [c](const TurnedChroma& t) {
                const std::size_t at = static_cast<std::size_t>(c) * t.rowStride;
                return kernels::ChromaRow{t.bytes + at, t.stride, t.available - at};
            };
            kernels::chromaOffsets(row(u), row(v), samples, dr, dg, db);
        }
        std::uint32_t* target = out + k * outStride;
        if (lead) {
            kernels::yuvRow(luma + k * lumaStride, dr, dg, db, span, scratch.row.data());
            // Output row k holds rows pixels; the spare slot's pixel is skipped.
            std::memcpy(target, scratch.row.data() + 1, static_cast<std::size_t>(rows) * 4);
        } else {
            kernels::yuvRow(luma + k * lumaStride, dr, dg, db, span, target);
        }
    }
}

void FrameLayout::prefetch(int x, int y, int columns, int rows) const {
    auto ask = [](const Samples& plane, std::ptrdiff_t firstRow, std::ptrdiff_t lastRow, std::ptrdiff_t from,
                  std::ptrdiff_t bytes) {
        // Hints every 64 bytes of each row, the last clamped to the row's final byte: 100 bytes
        // get hints at 0, 64 and 99.
        for (std::ptrdiff_t row = firstRow; row <= lastRow; ++row)
            for (std::ptrdiff_t at = 0; at < bytes + 63; at += 64)
                __builtin_prefetch(plane.bytes + row * plane.rowStride + from + std::min(at, bytes - 1));
    };
    if (kind_ == Kind::bgra8888) {
        ask(first_, y, y + rows - 1, std::ptrdiff_t{x} * 4, std::ptrdiff_t{columns} * 4);
        return;
    }
    ask(first_, y, y + rows - 1, x, columns);
    const int firstSample = x / 2, lastSample = (x + columns - 1) / 2;
    // Chroma rows y / 2 to (y + rows - 1) / 2, from the block's first to its last chroma sample.
    for (const Samples* plane : {&u_, &v_})
        ask(*plane, y / 2, (y + rows - 1) / 2, std::ptrdiff_t{firstSample} * plane->pixelStride,
            std::ptrdiff_t{lastSample - firstSample} * plane->pixelStride + 1);
}

// No bounds checks; x and y must be inside the image.
std::uint32_t FrameLayout::pixel(int x, int y) const {
    if (kind_ == Kind::bgra8888) return kernels::bgraPixel(first_.bytes + y * first_.rowStride + std::ptrdiff_t{x} * 4);
    // A YUV pixel takes the chroma sample at half its row and column.
    const auto sample = [x, y](const Samples& plane) {
        return plane.bytes[(y / 2) * plane.rowStride + std::ptrdiff_t{x / 2} * plane.pixelStride];
    };
    return kernels::yuvPixel(first_.bytes[y * first_.rowStride + x], sample(u_), sample(v_));
}

}  // namespace ekyc::sdk
