#include "ekyc_sdk/utils/image_pool.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "ekyc_sdk/utils/inage_utils.h"

namespace ekyc::sdk {

QImage ImagePool::take(QSize size) {
    // Images of another size (the camera changed) are never reused.
    std::erase_if(images_, [size](const QImage& image) { return image.size() != size; });
    for (auto it = images_.begin(); it != images_.end(); ++it) {
        if (!it->isDetached()) continue;
        // The last other holder may have let go on another thread: its reads come before our writes.
        std::atomic_thread_fence(std::memory_order_acquire);
        QImage image = std::move(*it);
        images_.erase(it);
        return image;
    }
    QImage image(size, QImage::Format_RGBA8888);
    if (image.isNull())
        throw ImageConversionError("cannot allocate a " + std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()) + " image");
    return image;
}

void ImagePool::keep(const QImage& image) {
    if (capacity_ == 0) return;
    if (images_.size() >= capacity_) images_.erase(images_.begin());
    images_.push_back(image);
}

}  // namespace ekyc::sdk
