/*
 * Turns camera frames into fresh RGBA8888 QImages through FrameLayout, and maps the screen's
 * capture mask onto an image to crop it; every failure throws ImageConversionError.
 */
#include "ekyc_sdk/utils/inage_utils.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ekyc_sdk/utils/frame_layout.h"

namespace ekyc::sdk {
namespace {

[[noreturn]] void fail(const std::string& what) { throw ImageConversionError(what); }

QImage newImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    // QImage is null when its pixel memory cannot be allocated.
    if (image.isNull()) fail("cannot allocate a " + std::to_string(width) + "x" + std::to_string(height) + " image");
    return image;
}

QImage convertWhole(const FrameLayout& layout) {
    QImage result = newImage(layout.width(), layout.height());
    // QImage scan lines are 32-bit aligned, so bytesPerLine / 4 is the row stride in pixels.
    layout.convert(0, 0, layout.width(), layout.height(), reinterpret_cast<std::uint32_t*>(result.bits()),
                   result.bytesPerLine() / 4);
    return result;
}

}  // namespace

std::uint32_t ImageUtils::yuv2rgb(int y, int u, int v) {
    // Example: y = u = v = 128 gives r 128.5, rounded to 129, g about 126.1, rounded to 126, and b
    // 127.75, rounded to 128, packed as 0xFF807E81 with red in the lowest byte.
    auto channel = [](double value) { return static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, 255.0)); };
    const std::uint32_t r = channel(y + (v * 1436) / 1024.0 - 179);
    const std::uint32_t g = channel(y - (u * 46549) / 131072.0 + 44 - (v * 93604) / 131072.0 + 91);
    const std::uint32_t b = channel(y + (u * 1814) / 1024.0 - 227);
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

std::optional<QImage> ImageUtils::convertCameraImage(const CameraImage& image) {
    const std::optional<FrameLayout> layout = FrameLayout::of(image);
    if (!layout) return std::nullopt;
    return convertWhole(*layout);
}

// Reads the frame as YUV 4:2:0 whatever its format field says.
QImage ImageUtils::convertYUV420ToImage(const CameraImage& image) { return convertWhole(FrameLayout::yuv420(image)); }

QImage ImageUtils::convertBGRA8888ToImage(const CameraImage& image) {
    return convertWhole(FrameLayout::bgra8888(image));
}

QRect ImageUtils::cropRect(QSize imageSize, const SdkConfig& config) {
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    const double sw = config.screenSize.width();
    const double sh = config.screenSize.height();
    const MaskView& mask = config.maskView;
    // a compares the screen's aspect ratio with the image's; below 1 the image, scaled to the
    // screen height, is wider than the screen.
    const double a = (sw / sh) * (ih / iw);
    double xr, yr, wr, hr;
    if (a < 1) {  // the image is wider than the screen: its sides overflow
        // Example: image 1280x720, screen 400x800, mask at (50, 100) sized 300x200: s is about
        // 1422, giving x 505, y 90, w 270, h 180.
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
    // A zero screen or image size can make these infinite or NaN; this check stops them before the
    // int casts.
    for (double v : values)
        if (!std::isfinite(v) || std::abs(v) > 1e9) fail("the capture rectangle does not map onto the image");
    int x = static_cast<int>(std::round(values[0]));
    int y = static_cast<int>(std::round(values[1]));
    int w = static_cast<int>(std::round(values[2]));
    int h = static_cast<int>(std::round(values[3]));
    // Held inside the image, shortened to fit.
    x = std::clamp(x, 0, std::max(imageSize.width() - 1, 0));
    y = std::clamp(y, 0, std::max(imageSize.height() - 1, 0));
    w = std::min(w, imageSize.width() - x);
    h = std::min(h, imageSize.height() - y);
    if (w <= 0 || h <= 0) fail("the capture rectangle leaves nothing of the image");
    return {x, y, w, h};
}

QImage ImageUtils::cropImage(const QImage& image, const SdkConfig& config) {
    QImage crop = image.copy(cropRect(image.size(), config));
    // QImage::copy gives a null image when it cannot allocate.
    if (crop.isNull()) fail("cannot allocate the crop");
    return crop;
}

}  // namespace ekyc::sdk
