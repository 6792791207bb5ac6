#pragma once
// The straightforward pipeline, written plainly from the formulas, to check the fast one against: plain
// per-pixel conversions of the whole frame, the image library's turn, then the crop and the model input.
#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "ekyc_sdk/utils/sdk_config.h"

namespace ekyc::sdk::reference {

inline QImage yuv420ToImage(const CameraImage& frame) {
    const Plane& luma = frame.planes[0];
    const Plane& u = frame.planes[1];
    const Plane& v = frame.planes[2];
    const int uPixelStride = *u.bytesPerPixel;
    const int vPixelStride = v.bytesPerPixel.value_or(uPixelStride);
    QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
    for (int x = 0; x < frame.width; ++x) {
        for (int y = 0; y < frame.height; ++y) {
            const int uIndex = uPixelStride * (x / 2) + u.bytesPerRow * (y / 2);
            const int vIndex = vPixelStride * (x / 2) + v.bytesPerRow * (y / 2);
            const int index = y * luma.bytesPerRow + x;
            const std::uint32_t pixel = ImageUtils::yuv2rgb(luma.bytes[index], u.bytes[uIndex], v.bytes[vIndex]);
            std::memcpy(image.scanLine(y) + 4 * x, &pixel, 4);
        }
    }
    return image;
}

inline QImage bgraToImage(const CameraImage& frame) {
    const Plane& plane = frame.planes[0];
    QImage image(*plane.width, *plane.height, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = plane.bytes.data() + y * plane.bytesPerRow + 4 * x;
            std::uint8_t* q = image.scanLine(y) + 4 * x;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    }
    return image;
}

// The whole frame converted, then turned clockwise as the image library turns it.
inline QImage upright(const CameraImage& frame, int degrees) {
    QImage image = frame.format == ImageFormatGroup::bgra8888 ? bgraToImage(frame) : yuv420ToImage(frame);
    const int turn = ((degrees % 360) + 360) % 360;
    return turn == 0 ? image : image.transformed(QTransform().rotate(turn));
}

// The preview covers the screen with the image's aspect ratio kept; the rectangle under the mask, rounded
// half away from zero and held inside the image.
inline QRect cropRect(QSize size, const SdkConfig& config) {
    const double iw = size.width(), ih = size.height();
    const double sw = config.screenSize.width(), sh = config.screenSize.height();
    const MaskView& m = config.maskView;
    double xr, yr, wr, hr;
    if ((sw / sh) * (ih / iw) < 1) {
        const double s = sh * iw / ih;
        xr = (m.left + (s - sw) / 2) / s, yr = m.top / sh, wr = m.width / s, hr = m.height / sh;
    } else {
        const double s = sw * ih / iw;
        xr = m.left / sw, yr = (m.top + (s - sh) / 2) / s, wr = m.width / sw, hr = m.height / s;
    }
    for (double v : {xr * iw, yr * ih, wr * iw, hr * ih})
        if (!std::isfinite(v) || std::abs(v) > 1e9) throw std::runtime_error("unmappable");
    const int x = std::clamp(static_cast<int>(std::round(xr * iw)), 0, std::max(size.width() - 1, 0));
    const int y = std::clamp(static_cast<int>(std::round(yr * ih)), 0, std::max(size.height() - 1, 0));
    const int w = std::min(static_cast<int>(std::round(wr * iw)), size.width() - x);
    const int h = std::min(static_cast<int>(std::round(hr * ih)), size.height() - y);
    if (w <= 0 || h <= 0) throw std::runtime_error("empty");
    return {x, y, w, h};
}

inline QImage crop(const QImage& image, const SdkConfig& config) { return image.copy(cropRect(image.size(), config)); }

// Nearest-neighbour resize to height x width, then (v - mean) / stddev per channel, RGB.
inline std::vector<float> modelInput(const QImage& source, int height, int width, float mean, float stddev) {
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    std::vector<float> tensor;
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * image.height() / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * image.width() / width);
            const std::uint8_t* p = image.constScanLine(sy) + 4 * sx;
            for (int c = 0; c < 3; ++c) tensor.push_back((static_cast<float>(p[c]) - mean) / stddev);
        }
    }
    return tensor;
}

}  // namespace ekyc::sdk::reference
