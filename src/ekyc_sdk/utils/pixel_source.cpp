/*
 * Wraps a QImage converted once to RGBA8888 and samples it by copying four bytes per requested
 * column out of each requested row's scan line, filling the output row by row.
 */
#include "ekyc_sdk/utils/pixel_source.h"

#include <cstring>

namespace ekyc::sdk {

ImagePixels::ImagePixels(const QImage& image)
    : image_(image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888)) {}

void ImagePixels::sample(std::span<const int> columns, std::span<const int> rows, std::uint32_t* out) const {
    for (int row : rows) {
        const std::uint8_t* line = image_.constScanLine(row);
        for (int column : columns) std::memcpy(out++, line + std::ptrdiff_t{column} * 4, 4);
    }
}

}  // namespace ekyc::sdk
