#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

#include "ekyc_sdk/utils/camera_image.h"

namespace ekyc::sdk {

// Storage for the copies of frames sent to a worker. The worker hands each copy back when it is done,
// and the next copy reuses its planes' memory instead of allocating a frame's worth. Thread-safe.
class FrameRecycler {
public:
    explicit FrameRecycler(std::size_t capacity = 2) : capacity_(capacity) {}

    // A copy of `frame`, in recycled storage when there is some.
    CameraImage copy(const CameraImage& frame);
    // Gives a copy's storage back.
    void recycle(CameraImage&& frame);

private:
    std::size_t capacity_;
    std::mutex mutex_;
    std::vector<CameraImage> spare_;
};

}  // namespace ekyc::sdk
