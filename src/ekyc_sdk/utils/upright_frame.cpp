/*
 * Presents a camera frame, described by a FrameLayout, as an upright RGBA picture that is
 * converted only where asked. For right angles only the quarter-turn count is kept: each upright
 * coordinate is mapped back to a source pixel, and crops go through convert. For other angles the
 * whole frame is converted and turned once into turned_, and that image serves every request.
 * UprightFramePart shifts sample indices by a rectangle, and UprightImage keeps the frame shared
 * while building a fresh UprightFrame whenever pixels or an image are asked for.
 */
#include "ekyc_sdk/utils/upright_frame.h"

#include <algorithm>
#include <vector>

#include "ekyc_sdk/utils/frame_rotation.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "ekyc_sdk/utils/pixel_kernels.h"

namespace ekyc::sdk {
namespace {

// Blocks converted before they are turned (180 degrees, BGRA): small enough to stay in the first-level
// cache, with rows of whole cache lines once turned.
constexpr int kBlockRows = 16;
constexpr int kBlockColumns = 256;
// Output tiles of a YUV frame turned by a quarter: 64 output rows read whole cache lines of the source
// rows, and the tile's turned samples stay in the second-level cache.
constexpr int kTileRows = 64;
constexpr int kTileColumns = 512;

// The block of the frame as delivered that holds the pixels of `rect` of the frame turned clockwise by
// `quarterTurns`, for a frame of width w and height h.
QRect sourceOf(const QRect& rect, int quarterTurns, int w, int h) {
    // Upright (x, y) under a clockwise quarter turn comes from source (y, h-1-x); for w=4, h=3 the
    // upright rect (0,0,1,2) maps to source {0, 2, 2, 1}, covering source pixels (0,2) and (1,2).
    const int ux = rect.x(), uy = rect.y(), uw = rect.width(), uh = rect.height();
    switch (quarterTurns) {
    case 1:
        return {uy, h - ux - uw, uh, uw};
    case 2:
        return {w - ux - uw, h - uy - uh, uw, uh};
    case 3:
        // Three quarter turns read upright (x, y) from source (w-1-y, x), so the upright x range
        // becomes the source rows.
        return {w - uy - uh, ux, uh, uw};
    default:
        return rect;
    }
}

}  // namespace

// A layout that FrameLayout cannot describe gives no frame rather than an error.
std::optional<UprightFrame> UprightFrame::of(const CameraImage& frame, int degrees) {
    const std::optional<FrameLayout> layout = FrameLayout::of(frame);
    if (!layout) return std::nullopt;
    return UprightFrame(*layout, degrees);
}

UprightFrame::UprightFrame(const FrameLayout& layout, int degrees) : layout_(layout) {
    // Folds any integer into 0..359, so -90 becomes 270 and later 3 quarter turns.
    const int turn = ((degrees % 360) + 360) % 360;
    // On this path quarterTurns_ stays 0, but a non-null turned_ takes precedence in sample and
    // image, so convert is never reached.
    if (turn % 90 != 0) {
        QImage whole(layout.width(), layout.height(), QImage::Format_RGBA8888);
        if (whole.isNull()) throw ImageConversionError("cannot allocate the frame");
        // The stride is passed in pixels, since bytesPerLine counts bytes of 4-byte pixels.
        layout.convert(0, 0, layout.width(), layout.height(), reinterpret_cast<std::uint32_t*>(whole.bits()),
                       whole.bytesPerLine() / 4);
        turned_ = rotateBySensorOrientation(whole, turn);
        size_ = turned_.size();
        return;
    }
    quarterTurns_ = turn / 90;
    // Odd turns swap the sides, so a 640x480 frame at 90 degrees is 480x640 upright.
    size_ = quarterTurns_ % 2 ? QSize(layout.height(), layout.width()) : QSize(layout.width(), layout.height());
}

void UprightFrame::sample(std::span<const int> columns, std::span<const int> rows, std::uint32_t* out) const {
    if (!turned_.isNull()) {
        ImagePixels(turned_).sample(columns, rows, out);
        return;
    }
    const int w = layout_.width(), h = layout_.height();
    const std::size_t n = columns.size();
    // Source rows in the outer loop, so each reads along one row of the frame.
    switch (quarterTurns_) {
    case 0:
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = 0; j < n; ++j) out[i * n + j] = layout_.pixel(columns[j], rows[i]);
        break;
    case 1:
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t i = 0; i < rows.size(); ++i) out[i * n + j] = layout_.pixel(rows[i], h - 1 - columns[j]);
        break;
    case 2:
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = 0; j < n; ++j) out[i * n + j] = layout_.pixel(w - 1 - columns[j], h - 1 - rows[i]);
        break;
    default:
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t i = 0; i < rows.size(); ++i) out[i * n + j] = layout_.pixel(w - 1 - rows[i], columns[j]);
        break;
    }
}

QImage UprightFrame::image(const QRect& rect, ImagePool& pool) const {
    if (!turned_.isNull()) {
        // The crop comes from the already turned image, and the pool is not used.
        QImage part = turned_.copy(rect);
        if (part.isNull()) throw ImageConversionError("cannot allocate the crop");
        return part;
    }
    QImage part = pool.take(rect.size());
    // The pool image is filled in place, with its row stride given in pixels.
    convert(rect, reinterpret_cast<std::uint32_t*>(part.bits()), part.bytesPerLine() / 4);
    pool.keep(part);
    return part;
}

void UprightFrame::convert(const QRect& rect, std::uint32_t* out, std::ptrdiff_t outStride) const {
    const int w = layout_.width(), h = layout_.height();
    if (quarterTurns_ == 0) {
        // An unturned frame converts straight into the output with no extra buffer.
        layout_.convert(rect.x(), rect.y(), rect.width(), rect.height(), out, outStride);
        return;
    }
    // Odd turns use tiles only when the layout itself can write turned pixels; half turns and
    // other layouts fall through to the block path.
    if (quarterTurns_ % 2 && layout_.turnsWhileConverting()) {
        // Tiles in output order; each asks for the samples of the next while it converts.
        std::vector<QRect> tiles;
        // Tiles are in rect-relative output coordinates, with the last row and column of tiles
        // clipped: a 1000x100 rect gives tiles 512 and 488 wide by 64 and 36 high, four in all.
        for (int ty = 0; ty < rect.height(); ty += kTileRows)
            for (int tx = 0; tx < rect.width(); tx += kTileColumns)
                tiles.emplace_back(tx, ty, std::min(kTileColumns, rect.width() - tx), std::min(kTileRows, rect.height() - ty));
        // One scratch serves every tile in turn, so tiles are converted strictly one after
        // another.
        FrameLayout::TurnScratch scratch;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (i + 1 < tiles.size()) {
                // Tiles are moved into frame coordinates before sourceOf maps them back into the
                // delivered frame.
                const QRect next = sourceOf(tiles[i + 1].translated(rect.topLeft()), quarterTurns_, w, h);
                layout_.prefetch(next.x(), next.y(), next.width(), next.height());
            }
            const QRect source = sourceOf(tiles[i].translated(rect.topLeft()), quarterTurns_, w, h);
            layout_.convertTurned(source.x(), source.y(), source.width(), source.height(), quarterTurns_,
                                  out + tiles[i].y() * outStride + tiles[i].x(), outStride, scratch);
        }
        return;
    }
    // Each source block is converted unturned into a buffer with stride kBlockColumns, then
    // written turned into the output.
    const QRect source = sourceOf(rect, quarterTurns_, w, h);
    const int sw = source.width(), sh = source.height();
    std::vector<std::uint32_t> block(static_cast<std::size_t>(kBlockRows) * kBlockColumns);
    for (int by = 0; by < sh; by += kBlockRows) {
        const int rows = std::min(kBlockRows, sh - by);
        for (int bx = 0; bx < sw; bx += kBlockColumns) {
            const int columns = std::min(kBlockColumns, sw - bx);
            layout_.convert(source.x() + bx, source.y() + by, columns, rows, block.data(), kBlockColumns);
            // Where the block's top-left lands once turned (column, row of the output).
            int col = 0, row = 0;
            switch (quarterTurns_) {
            case 1:
                // A clockwise quarter turn sends source row by to output column sh-1-by, so the
                // block's bottom row lands leftmost, at sh-by-rows; source column bx becomes
                // output row bx. For example, sh=40, by=32, rows=8 gives column 0.
                col = sh - by - rows;
                row = bx;
                break;
            case 2:
                // Half a turn puts the block's bottom-right corner at the top-left, mirrored in
                // both directions.
                col = sw - bx - columns;
                row = sh - by - rows;
                break;
            default:
                // Three quarter turns send source row by to output column by, and source column
                // bx+columns-1 to output row sw-bx-columns.
                col = by;
                row = sw - bx - columns;
                break;
            }
            kernels::placeTurned(block.data(), kBlockColumns, columns, rows, quarterTurns_,
                                 out + row * outStride + col, outStride);
        }
    }
}

void UprightFramePart::sample(std::span<const int> columns, std::span<const int> rows, std::uint32_t* out) const {
    // The index buffers are members resized on each call, so repeated calls with the same counts
    // reuse their storage.
    columns_.resize(columns.size());
    rows_.resize(rows.size());
    // Part-relative indices become frame indices by adding the rectangle's top-left.
    for (std::size_t j = 0; j < columns.size(); ++j) columns_[j] = columns[j] + rect_.x();
    for (std::size_t i = 0; i < rows.size(); ++i) rows_[i] = rows[i] + rect_.y();
    frame_.sample(columns_, rows_, out);
}

UprightImage::UprightImage(std::shared_ptr<const CameraImage> frame, int degrees)
    : frame_(std::move(frame)), degrees_(degrees) {
    // The frame is converted here only to learn its upright size, so that rect_ covers the whole
    // of it; no pixels are kept.
    const std::optional<UprightFrame> upright = UprightFrame::of(*frame_, degrees_);
    if (!upright) throw ImageConversionError("unsupported camera image format");
    rect_ = QRect(QPoint(0, 0), upright->size());
}

UprightImage::UprightImage(std::shared_ptr<const CameraImage> frame, int degrees, const QRect& rect)
    : frame_(std::move(frame)), degrees_(degrees), rect_(rect) {}

QImage UprightImage::toImage() const {
    // A default-constructed image has no frame and gives a null QImage.
    if (!frame_) return {};
    ImagePool unpooled(0);
    // Each call builds the view afresh from the shared frame and crops rect_ through image().
    return UprightFrame::of(*frame_, degrees_)->image(rect_, unpooled);
}

UprightFramePart UprightImage::pixels() const {
    std::optional<UprightFrame> upright = UprightFrame::of(*frame_, degrees_);
    if (!upright) throw ImageConversionError("unsupported camera image format");
    // The part holds its own UprightFrame, which refers to the frame this image shares, so that
    // frame must outlive the part.
    return UprightFramePart(std::move(*upright), rect_);
}

}  // namespace ekyc::sdk
