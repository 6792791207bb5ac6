#include "ekyc_sdk/utils/inage_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ekyc_sdk/utils/pixel_kernels.h"

namespace ekyc::sdk {
namespace {

[[noreturn]] void fail(const std::string& what) { throw ImageConversionError(what); }

// Checks that `rows` rows of `rowBytes` bytes, `stride` apart, lie inside the plane.
void requireRows(const Plane& plane, const char* name, std::int64_t rows, std::int64_t stride,
                 std::int64_t rowBytes) {
    const std::int64_t needed = (rows - 1) * stride + rowBytes;
    if (static_cast<std::int64_t>(plane.bytes.size()) < needed)
        fail(std::string(name) + " holds " + std::to_string(plane.bytes.size()) + " bytes, the frame needs " +
             std::to_string(needed));
}

QImage newImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull()) fail("cannot allocate a " + std::to_string(width) + "x" + std::to_string(height) + " image");
    return image;
}

}  // namespace

std::uint32_t ImageUtils::yuv2rgb(int y, int u, int v) {
    auto channel = [](double value) { return static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, 255.0)); };
    const std::uint32_t r = channel(y + (v * 1436) / 1024.0 - 179);
    const std::uint32_t g = channel(y - (u * 46549) / 131072.0 + 44 - (v * 93604) / 131072.0 + 91);
    const std::uint32_t b = channel(y + (u * 1814) / 1024.0 - 227);
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

std::optional<QImage> ImageUtils::convertCameraImage(const CameraImage& image) {
    switch (image.format) {
    case ImageFormatGroup::yuv420:
        return convertYUV420ToImage(image);
    case ImageFormatGroup::bgra8888:
        return convertBGRA8888ToImage(image);
    default:
        return std::nullopt;
    }
}

QImage ImageUtils::convertYUV420ToImage(const CameraImage& image) {
    const int width = image.width;
    const int height = image.height;
    if (width <= 0 || height <= 0) fail("frame size " + std::to_string(width) + "x" + std::to_string(height));
    if (image.planes.size() < 3) fail("a YUV 4:2:0 frame needs 3 planes, got " + std::to_string(image.planes.size()));
    const Plane& lumaPlane = image.planes[0];
    const Plane& uPlane = image.planes[1];
    const Plane& vPlane = image.planes[2];
    if (!uPlane.bytesPerPixel) fail("plane 1 has no bytes per pixel");
    const int uPixelStride = *uPlane.bytesPerPixel;
    const int vPixelStride = vPlane.bytesPerPixel.value_or(uPixelStride);
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    if (lumaPlane.bytesPerRow < width) fail("plane 0 rows are shorter than the frame width");
    if (uPixelStride <= 0 || vPixelStride <= 0) fail("chroma bytes per pixel must be positive");
    if (uPlane.bytesPerRow <= 0 || vPlane.bytesPerRow <= 0) fail("chroma bytes per row must be positive");
    requireRows(lumaPlane, "plane 0", height, lumaPlane.bytesPerRow, width);
    requireRows(uPlane, "plane 1", chromaHeight, uPlane.bytesPerRow,
                std::int64_t{chromaWidth - 1} * uPixelStride + 1);
    requireRows(vPlane, "plane 2", chromaHeight, vPlane.bytesPerRow,
                std::int64_t{chromaWidth - 1} * vPixelStride + 1);

    QImage result = newImage(width, height);
    // Chroma offsets of one chroma row, with room for whole SIMD blocks.
    const std::size_t room = static_cast<std::size_t>(chromaWidth + 15) / 16 * 16;
    std::vector<std::int16_t> offsets(room * 3);
    std::int16_t* dr = offsets.data();
    std::int16_t* dg = dr + room;
    std::int16_t* db = dg + room;
    auto* pixels = reinterpret_cast<std::uint32_t*>(result.bits());
    const qsizetype pixelsPerLine = result.bytesPerLine() / 4;

    for (int cy = 0; cy < chromaHeight; ++cy) {
        const std::size_t uAt = static_cast<std::size_t>(cy) * uPlane.bytesPerRow;
        const std::size_t vAt = static_cast<std::size_t>(cy) * vPlane.bytesPerRow;
        kernels::chromaOffsets({uPlane.bytes.data() + uAt, uPixelStride, uPlane.bytes.size() - uAt},
                               {vPlane.bytes.data() + vAt, vPixelStride, vPlane.bytes.size() - vAt}, chromaWidth, dr,
                               dg, db);
        for (int y = 2 * cy; y < std::min(2 * cy + 2, height); ++y)
            kernels::yuvRow(lumaPlane.bytes.data() + std::int64_t{y} * lumaPlane.bytesPerRow, dr, dg, db, width,
                            pixels + y * pixelsPerLine);
    }
    return result;
}

QImage ImageUtils::convertBGRA8888ToImage(const CameraImage& image) {
    if (image.planes.empty()) fail("a BGRA frame needs a plane");
    const Plane& plane = image.planes[0];
    if (!plane.width || !plane.height) fail("plane 0 of a BGRA frame has no width or height");
    const int width = *plane.width;
    const int height = *plane.height;
    if (width <= 0 || height <= 0) fail("plane size " + std::to_string(width) + "x" + std::to_string(height));
    const std::int64_t rowBytes = std::int64_t{width} * 4;
    if (plane.bytesPerRow < rowBytes) fail("plane 0 rows are shorter than 4 bytes per pixel");
    requireRows(plane, "plane 0", height, plane.bytesPerRow, rowBytes);

    QImage result = newImage(width, height);
    auto* pixels = reinterpret_cast<std::uint32_t*>(result.bits());
    const qsizetype pixelsPerLine = result.bytesPerLine() / 4;
    for (int y = 0; y < height; ++y)
        kernels::bgraRow(plane.bytes.data() + std::int64_t{y} * plane.bytesPerRow, width, pixels + y * pixelsPerLine);
    return result;
}

QImage ImageUtils::cropImage(const QImage& image, const SdkConfig& config) {
    const double iw = image.width();
    const double ih = image.height();
    const double sw = config.screenSize.width();
    const double sh = config.screenSize.height();
    const MaskView& mask = config.maskView;
    const double a = (sw / sh) * (ih / iw);
    double xr, yr, wr, hr;
    if (a < 1) {  // the image is wider than the screen: its sides overflow
        const double s = sh * iw / ih;
        xr = (mask.left + (s - sw) / 2) / s;
        yr = mask.top / sh;
        wr = mask.width / s;
        hr = mask.height / sh;
    } else {
        const double s = sw * ih / iw;
        xr = mask.left / sw;
        yr = (mask.top + (s - sh) / 2) / s;
        wr = mask.width / sw;
        hr = mask.height / s;
    }
    const double values[] = {xr * iw, yr * ih, wr * iw, hr * ih};
    for (double v : values)
        if (!std::isfinite(v) || std::abs(v) > 1e9) fail("the capture rectangle does not map onto the image");
    int x = static_cast<int>(std::round(values[0]));
    int y = static_cast<int>(std::round(values[1]));
    int w = static_cast<int>(std::round(values[2]));
    int h = static_cast<int>(std::round(values[3]));
    // Held inside the image, shortened to fit.
    x = std::clamp(x, 0, std::max(image.width() - 1, 0));
    y = std::clamp(y, 0, std::max(image.height() - 1, 0));
    w = std::min(w, image.width() - x);
    h = std::min(h, image.height() - y);
    if (w <= 0 || h <= 0) fail("the capture rectangle leaves nothing of the image");
    QImage crop = image.copy(x, y, w, h);
    if (crop.isNull()) fail("cannot allocate the crop");
    return crop;
}

}  // namespace ekyc::sdk
