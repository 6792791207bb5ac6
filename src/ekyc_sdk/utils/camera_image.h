#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace ekyc::sdk {

// How the camera lays out a frame: YUV 4:2:0 on Android, BGRA on iOS.
enum class ImageFormatGroup { unknown, yuv420, bgra8888, jpeg };

// One plane of a frame. Bytes are owned, so a frame copied to a worker stays valid
// after the camera reuses its buffers.
struct Plane {
    std::vector<std::uint8_t> bytes;
    int bytesPerRow = 0;
    std::optional<int> bytesPerPixel;
    std::optional<int> width;
    std::optional<int> height;
};

// A raw frame of the camera's image stream.
struct CameraImage {
    ImageFormatGroup format = ImageFormatGroup::unknown;
    int width = 0;
    int height = 0;
    std::vector<Plane> planes;
};

}  // namespace ekyc::sdk
