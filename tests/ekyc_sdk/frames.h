/*
 * Builds CameraImage values in the two layouts the tests feed to the converter: three-plane YUV
 * 4:2:0 and a single BGRA plane. yuvFrame lays out the planes from per-sample functions, and
 * randomYuvFrame and yuvFrameOf only supply those functions, from a seeded generator or from an
 * RGB image through BT.601. bgraFrame copies an RGBA QImage with red and blue swapped. Row padding
 * and unused bytes are filled with fixed non-zero values, so anything read from them shows up as
 * wrong pixels. Every plane holds full stride times rows; callers may trim them.
 */
#pragma once
// Builders of camera frames for the tests.
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

#include "ekyc_sdk/utils/camera_image.h"

namespace ekyc::sdk::test {

// A YUV 4:2:0 frame; `chromaPixelStride` 2 interleaves U and V as Android's semi-planar buffers do.
// Row strides get `padding` extra bytes, filled with garbage.
inline CameraImage yuvFrame(int width, int height, const std::function<std::uint8_t(int, int)>& luma,
                            const std::function<std::uint8_t(int, int)>& u,
                            const std::function<std::uint8_t(int, int)>& v, int chromaPixelStride = 1,
                            int padding = 0) {
    // Chroma sizes round up, so a 37 x 23 frame has 19 x 12 chroma samples.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    CameraImage frame;
    frame.format = ImageFormatGroup::yuv420;
    frame.width = width;
    frame.height = height;
    Plane y;
    y.bytesPerRow = width + padding;
    y.bytesPerPixel = 1;
    y.width = width;
    y.height = height;
    y.bytes.assign(static_cast<std::size_t>(y.bytesPerRow) * height, 0xA5);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) y.bytes[r * y.bytesPerRow + c] = luma(c, r);
    Plane pu, pv;
    for (Plane* p : {&pu, &pv}) {
        // For 37 wide, stride 1 and padding 5, a chroma row takes 19 + 5 = 24 bytes.
        p->bytesPerRow = cw * chromaPixelStride + padding;
        p->bytesPerPixel = chromaPixelStride;
        p->width = cw;
        p->height = ch;
        // With a pixel stride of 2 the byte after each sample keeps this filler, because U and V
        // live in separate buffers.
        p->bytes.assign(static_cast<std::size_t>(p->bytesPerRow) * ch, 0x5A);
    }
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) {
            // U and V are drawn alternately per sample, so randomYuvFrame's generator interleaves
            // them.
            pu.bytes[r * pu.bytesPerRow + c * chromaPixelStride] = u(c, r);
            pv.bytes[r * pv.bytesPerRow + c * chromaPixelStride] = v(c, r);
        }
    frame.planes = {std::move(y), std::move(pu), std::move(pv)};
    return frame;
}

inline CameraImage randomYuvFrame(int width, int height, unsigned seed, int chromaPixelStride = 1, int padding = 0) {
    std::mt19937 rng(seed);
    // All three functions share one generator, so the seed fixes every byte of the frame.
    auto byte = [&rng](int, int) { return static_cast<std::uint8_t>(rng() & 0xFF); };
    return yuvFrame(width, height, byte, byte, byte, chromaPixelStride, padding);
}

// A BGRA frame from an RGBA image (as an iOS camera would deliver the same scene).
inline CameraImage bgraFrame(const QImage& rgba, int padding = 0) {
    const QImage image = rgba.convertToFormat(QImage::Format_RGBA8888);
    CameraImage frame;
    frame.format = ImageFormatGroup::bgra8888;
    frame.width = image.width();
    frame.height = image.height();
    Plane plane;
    plane.bytesPerRow = image.width() * 4 + padding;
    plane.bytesPerPixel = 4;
    plane.width = image.width();
    plane.height = image.height();
    // Row padding keeps the 0x77 filler.
    plane.bytes.assign(static_cast<std::size_t>(plane.bytesPerRow) * image.height(), 0x77);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* src = image.constScanLine(y);
        std::uint8_t* dst = plane.bytes.data() + y * plane.bytesPerRow;
        for (int x = 0; x < image.width(); ++x) {
            // Format_RGBA8888 stores R, G, B, A in memory, so bytes 0 and 2 are swapped to give B,
            // G, R, A.
            dst[4 * x + 0] = src[4 * x + 2];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 0];
            dst[4 * x + 3] = src[4 * x + 3];
        }
    }
    frame.planes = {std::move(plane)};
    return frame;
}

// A YUV 4:2:0 frame of an RGB image (BT.601 full range), chroma from the top-left pixel of each pair.
inline CameraImage yuvFrameOf(const QImage& source, int chromaPixelStride = 2, int padding = 0) {
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    auto rgb = [&image](int x, int y) {
        const std::uint8_t* p = image.constScanLine(y) + 4 * x;
        return std::array<double, 3>{double(p[0]), double(p[1]), double(p[2])};
    };
    // Rounds to the nearest integer and clamps to 0..255; std::lround returns long, hence the long
    // bounds.
    auto toByte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return yuvFrame(
        image.width(), image.height(),
        [&](int x, int y) {
            auto c = rgb(x, y);
            return toByte(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
        },
        [&](int x, int y) {
            // Each chroma sample comes from pixel (2x, 2y), clamped for odd sizes: for width 5,
            // chroma column 2 reads pixel column 4.
            auto c = rgb(std::min(2 * x, image.width() - 1), std::min(2 * y, image.height() - 1));
            return toByte(128 - 0.168736 * c[0] - 0.331264 * c[1] + 0.5 * c[2]);
        },
        [&](int x, int y) {
            auto c = rgb(std::min(2 * x, image.width() - 1), std::min(2 * y, image.height() - 1));
            return toByte(128 + 0.5 * c[0] - 0.418688 * c[1] - 0.081312 * c[2]);
        },
        chromaPixelStride, padding);
}

}  // namespace ekyc::sdk::test
