#pragma once
// Plain per-pixel conversions, written straight from the formulas, to check the fast ones against.
#include <QImage>
#include <cstdint>
#include <cstring>

#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/inage_utils.h"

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

}  // namespace ekyc::sdk::reference
