#pragma once
#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

namespace ekyc::sdk {

// A picture a model input is sampled from, without it having to exist as a whole image.
class PixelSource {
public:
    virtual ~PixelSource() = default;
    virtual QSize size() const = 0;
    // out[i * columns.size() + j] = the RGBA pixel (red in the lowest byte) at (columns[j], rows[i]); every
    // index must lie inside the picture.
    virtual void sample(std::span<const int> columns, std::span<const int> rows, std::uint32_t* out) const = 0;
};

// An image seen as a pixel source; any format, read as RGBA.
class ImagePixels : public PixelSource {
public:
    explicit ImagePixels(const QImage& image);
    QSize size() const override { return image_.size(); }
    void sample(std::span<const int> columns, std::span<const int> rows, std::uint32_t* out) const override;

private:
    QImage image_;
};

}  // namespace ekyc::sdk
