#include "ekyc_sdk/utils/inage_utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ekyc::sdk {
namespace {

// yuv2rgb rounds Y + f(U, V) half away from zero and clamps to 0..255. Because every term is a
// multiple of 2^-17, the double arithmetic is exact, and for the clamped result rounding half away
// from zero equals floor(t + 0.5) (negative sums clamp to 0 either way). So each channel is
// Y + floor(f + 0.5), an integer offset per chroma sample computed exactly in fixed point.
struct ChromaTables {
    std::array<std::int16_t, 256> red{};    // from V
    std::array<std::int16_t, 256> blue{};   // from U
    std::array<std::int32_t, 256> greenU{}; // green = (greenU[U] + greenV[V]) >> 17
    std::array<std::int32_t, 256> greenV{};

    ChromaTables() {
        for (int c = 0; c < 256; ++c) {
            red[c] = static_cast<std::int16_t>((c * 1436 - 179 * 1024 + 512) >> 10);
            blue[c] = static_cast<std::int16_t>((c * 1814 - 227 * 1024 + 512) >> 10);
            greenU[c] = -c * 46549 + 135 * 131072 + 65536;
            greenV[c] = -c * 93604;
        }
    }
};

const ChromaTables& chromaTables() {
    static const ChromaTables tables;
    return tables;
}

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

inline std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// One luma row with per-pixel chroma offsets already spread to full width.
void convertLumaRow(const std::uint8_t* luma, const std::int16_t* dr, const std::int16_t* dg,
                    const std::int16_t* db, int width, std::uint32_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    auto load16 = [](const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (; x + 16 <= width; x += 16) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
        const __m128i yLo = _mm_unpacklo_epi8(y8, zero);
        const __m128i yHi = _mm_unpackhi_epi8(y8, zero);
        // Saturating pack is the clamp to 0..255.
        const __m128i r = _mm_packus_epi16(_mm_add_epi16(yLo, load16(dr + x)), _mm_add_epi16(yHi, load16(dr + x + 8)));
        const __m128i g = _mm_packus_epi16(_mm_add_epi16(yLo, load16(dg + x)), _mm_add_epi16(yHi, load16(dg + x + 8)));
        const __m128i b = _mm_packus_epi16(_mm_add_epi16(yLo, load16(db + x)), _mm_add_epi16(yHi, load16(db + x + 8)));
        const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
        const __m128i baLo = _mm_unpacklo_epi8(b, alpha), baHi = _mm_unpackhi_epi8(b, alpha);
        auto* dst = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(rgLo, baLo));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(rgLo, baLo));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(rgHi, baHi));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(rgHi, baHi));
    }
#endif
    for (; x < width; ++x) {
        const int y = luma[x];
        out[x] = 0xFF000000u | (std::uint32_t{clampByte(y + db[x])} << 16) | (std::uint32_t{clampByte(y + dg[x])} << 8) |
                 clampByte(y + dr[x]);
    }
}

// B, G, R, A bytes to R, G, B, A: exchange bytes 0 and 2 of every pixel.
void swapRedBlueRow(const std::uint8_t* src, int width, std::uint32_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i swap = _mm_set1_epi32(0x00FF00FF);
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        const __m128i rb = _mm_and_si128(v, swap);
        const __m128i swapped = _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_and_si128(v, keep), swapped));
    }
#endif
    for (; x < width; ++x) {
        const std::uint8_t* p = src + 4 * x;
        out[x] = std::uint32_t{p[2]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[0]} << 16) |
                 (std::uint32_t{p[3]} << 24);
    }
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
    const ChromaTables& t = chromaTables();
    // Chroma offsets of one chroma row, spread to both pixels of each pair.
    const std::size_t spread = static_cast<std::size_t>(chromaWidth) * 2;
    std::vector<std::int16_t> offsets(spread * 3);
    std::int16_t* dr = offsets.data();
    std::int16_t* dg = dr + spread;
    std::int16_t* db = dg + spread;
    auto* pixels = reinterpret_cast<std::uint32_t*>(result.bits());
    const qsizetype pixelsPerLine = result.bytesPerLine() / 4;

    for (int cy = 0; cy < chromaHeight; ++cy) {
        const std::uint8_t* uRow = uPlane.bytes.data() + std::int64_t{cy} * uPlane.bytesPerRow;
        const std::uint8_t* vRow = vPlane.bytes.data() + std::int64_t{cy} * vPlane.bytesPerRow;
        for (int cx = 0; cx < chromaWidth; ++cx) {
            const int u = uRow[cx * uPixelStride];
            const int v = vRow[cx * vPixelStride];
            const auto r = t.red[v];
            const auto g = static_cast<std::int16_t>((t.greenU[u] + t.greenV[v]) >> 17);
            const auto b = t.blue[u];
            dr[2 * cx] = dr[2 * cx + 1] = r;
            dg[2 * cx] = dg[2 * cx + 1] = g;
            db[2 * cx] = db[2 * cx + 1] = b;
        }
        for (int y = 2 * cy; y < std::min(2 * cy + 2, height); ++y)
            convertLumaRow(lumaPlane.bytes.data() + std::int64_t{y} * lumaPlane.bytesPerRow, dr, dg, db, width,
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
        swapRedBlueRow(plane.bytes.data() + std::int64_t{y} * plane.bytesPerRow, width, pixels + y * pixelsPerLine);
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
