/*
 * Copies frames into storage taken back from earlier copies; the lock covers only the spare list,
 * so copying the bytes runs unlocked and concurrent copy and recycle calls only contend briefly.
 */
#include "ekyc_sdk/utils/frame_recycler.h"

namespace ekyc::sdk {

CameraImage FrameRecycler::copy(const CameraImage& frame) {
    CameraImage result;
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            result = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    result.format = frame.format;
    result.width = frame.width;
    result.height = frame.height;
    // Resizing keeps a recycled frame's existing plane vectors and their memory.
    result.planes.resize(frame.planes.size());
    for (std::size_t i = 0; i < frame.planes.size(); ++i) {
        const Plane& from = frame.planes[i];
        Plane& to = result.planes[i];
        to.bytes.assign(from.bytes.begin(), from.bytes.end());  // keeps the capacity it has
        to.bytesPerRow = from.bytesPerRow;
        to.bytesPerPixel = from.bytesPerPixel;
        to.width = from.width;
        to.height = from.height;
    }
    return result;
}

void FrameRecycler::recycle(CameraImage&& frame) {
    std::lock_guard lock(mutex_);
    // A frame handed back when capacity spares are already held is simply destroyed.
    if (spare_.size() < capacity_) spare_.push_back(std::move(frame));
}

}  // namespace ekyc::sdk
