#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/sdk_config.h"

namespace ekyc::sdk {

// A frame whose planes do not hold what its size and strides claim, or a crop that cannot be cut.
class ImageConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns camera frames into RGBA images (red in the lowest byte) and cuts out the part
// under the capture rectangle. Never rotates.
class ImageUtils {
public:
    // Nothing for a format other than YUV 4:2:0 or BGRA; throws ImageConversionError for a broken frame.
    static std::optional<QImage> convertCameraImage(const CameraImage& image);
    static QImage convertYUV420ToImage(const CameraImage& image);
    static QImage convertBGRA8888ToImage(const CameraImage& image);
    // One pixel, alpha 255 in the highest byte, then blue, green and red in the lowest.
    static std::uint32_t yuv2rgb(int y, int u, int v);
    static QImage cropImage(const QImage& image, const SdkConfig& config);
    // The part of an image of `imageSize` that lies under the capture rectangle, held inside the image;
    // throws ImageConversionError when nothing of the image is left.
    static QRect cropRect(QSize imageSize, const SdkConfig& config);
};

}  // namespace ekyc::sdk
