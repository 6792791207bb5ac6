#pragma once
#include <QImage>
#include <QSize>
#include <cstddef>
#include <vector>

namespace ekyc::sdk {

// RGBA images reused from one frame to the next, so the steady state allocates no pixel memory.
// An image handed out may be kept by anyone: the pool reuses it only once every other holder has let
// it go, and only for the same size. Belongs to one thread at a time.
class ImagePool {
public:
    explicit ImagePool(std::size_t capacity) : capacity_(capacity) {}

    // An image of `size` that nobody else holds, so writing to it copies nothing; its pixels are
    // whatever it last held. Throws ImageConversionError when it cannot be allocated.
    QImage take(QSize size);
    // Keeps a handle on `image` for a later take.
    void keep(const QImage& image);

private:
    std::size_t capacity_;
    std::vector<QImage> images_;
};

}  // namespace ekyc::sdk
