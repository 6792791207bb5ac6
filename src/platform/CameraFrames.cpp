/*
 * Converts camera pictures held as libav planes into the SDK frame layout or a preview QImage with
 * libswscale. FrameLayout fixes plane strides and sizes for yuv420 (NV21 luma plus a U plane one
 * byte after V) or bgra8888, and shape sizes a CameraImage to match. FrameConverter then scales a
 * cropped PixelSource into it, reusing one cached scaler context. requirePlaneBytes checks the
 * source buffers against the picture. FramePool recycles frames nobody else holds, and coverCrop
 * picks the centred crop with the output's aspect ratio.
 */
#include "platform/CameraFrames.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace ekyc {
namespace {

// Rounds up to a multiple, e.g. alignUp(641, 64) = 704.
int alignUp(int value, int alignment) { return (value + alignment - 1) / alignment * alignment; }
// Clears the low bit, so non-negative values round down to even, e.g. even(7) = 6.
int even(int value) { return value & ~1; }

// Where the pixel at (x, y) starts in each plane of `source`.
std::array<const std::uint8_t*, 4> planesAt(const PixelSource& source, QPoint at) {
    std::array<const std::uint8_t*, 4> planes{};
    const auto format = static_cast<AVPixelFormat>(source.pixelFormat);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc) throw std::runtime_error("unknown pixel format " + std::to_string(source.pixelFormat));
    const bool rgb = desc->flags & AV_PIX_FMT_FLAG_RGB;
    const bool alpha = desc->flags & AV_PIX_FMT_FLAG_ALPHA;
    // Stops at the first absent plane, so packed formats fill only planes[0].
    for (int p = 0; p < 4 && source.data[p]; ++p) {
        // A plane is subsampled only in a non-RGB format, and only when it holds neither luma nor
        // alpha.
        const bool chroma = !rgb && p != desc->comp[0].plane && !(alpha && p == desc->comp[3].plane);
        // Chroma rows are shifted by the format's vertical subsampling, e.g. y = 10 in 4:2:0
        // starts at chroma row 5.
        const int y = chroma ? at.y() >> desc->log2_chroma_h : at.y();
        // The bytes skipped on the row equal the line size of a picture at.x() wide in that plane,
        // e.g. 4*x for RGBA.
        const int xBytes = at.x() == 0 ? 0 : std::max(av_image_get_linesize(format, at.x(), p), 0);
        planes[p] = source.data[p] + std::ptrdiff_t{y} * source.linesize[p] + xBytes;
    }
    return planes;
}

}  // namespace

int FrameLayout::lumaRowStride() const { return alignUp(size.width(), kRowAlignment); }

int FrameLayout::chromaRowStride() const {
    // BGRA's single plane uses 4 bytes per pixel. A yuv chroma row holds interleaved V/U pairs for
    // half the width rounded up: width 641 gives 321 pairs, 642 bytes before alignment.
    if (format == sdk::ImageFormatGroup::bgra8888) return alignUp(size.width() * 4, kRowAlignment);
    return alignUp((size.width() + 1) / 2 * 2, kRowAlignment);
}

std::size_t FrameLayout::chromaPlaneBytes() const {
    const int chromaWidth = (size.width() + 1) / 2;
    const int chromaHeight = (size.height() + 1) / 2;
    // The chroma plane ends just after its last pixel's first byte, not at the end of a full row.
    // Width 4 and height 4 give stride*1 + 1*2 + 1 bytes, so U, read one byte past V's start,
    // stays inside the rows the scaler writes.
    return std::size_t(chromaRowStride()) * (chromaHeight - 1) + std::size_t(chromaWidth - 1) * 2 + 1;
}

void FrameLayout::shape(sdk::CameraImage& frame) const {
    frame.format = format;
    frame.width = size.width();
    frame.height = size.height();
    if (format == sdk::ImageFormatGroup::bgra8888) {
        frame.planes.resize(1);
        sdk::Plane& plane = frame.planes[0];
        plane.bytesPerRow = chromaRowStride();
        plane.bytesPerPixel = 4;
        plane.width = size.width();
        plane.height = size.height();
        // bytesPerRow is the aligned stride, so rows may carry padding past width*4.
        plane.bytes.resize(std::size_t(plane.bytesPerRow) * size.height());
        return;
    }
    frame.planes.resize(3);
    sdk::Plane& luma = frame.planes[0];
    luma.bytesPerRow = lumaRowStride();
    luma.bytesPerPixel = 1;
    // Luma and chroma planes leave width and height unset, unlike the BGRA plane.
    luma.width.reset();
    luma.height.reset();
    luma.bytes.resize(std::size_t(luma.bytesPerRow) * size.height());
    for (int p = 1; p < 3; ++p) {
        sdk::Plane& chroma = frame.planes[p];
        chroma.bytesPerRow = chromaRowStride();
        chroma.bytesPerPixel = 2;
        chroma.width.reset();
        chroma.height.reset();
        chroma.bytes.resize(chromaPlaneBytes());
    }
}

std::size_t frameBytes(const sdk::CameraImage& frame) {
    std::size_t total = 0;
    for (const sdk::Plane& plane : frame.planes) total += plane.bytes.size();
    return total;
}

std::shared_ptr<sdk::CameraImage> FramePool::acquire() {
    for (const auto& frame : frames_) {
        // A use count of 1 means only the pool still holds the frame, so it can be overwritten.
        if (frame.use_count() == 1) {
            // Pairs with the release of the last holder's drop: its reads are over before we write.
            std::atomic_thread_fence(std::memory_order_acquire);
            return frame;
        }
    }
    auto frame = std::make_shared<sdk::CameraImage>();
    // Once the pool is at capacity, a new frame is handed out unpooled and freed with its last
    // holder.
    if (frames_.size() < capacity_) frames_.push_back(frame);
    return frame;
}

void PixelSource::requirePlaneBytes(const std::array<std::size_t, 4>& available) const {
    const auto format = static_cast<AVPixelFormat>(pixelFormat);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || size.isEmpty()) throw std::runtime_error("a picture without format or size");
    const bool rgb = desc->flags & AV_PIX_FMT_FLAG_RGB;
    const bool alpha = desc->flags & AV_PIX_FMT_FLAG_ALPHA;
    for (int p = 0; p < av_pix_fmt_count_planes(format); ++p) {
        const bool chroma = !rgb && p != desc->comp[0].plane && !(alpha && p == desc->comp[3].plane);
        // Chroma rows round up, -((-h) >> shift), so height 5 in 4:2:0 needs 3 rows.
        const int rows = chroma ? -((-size.height()) >> desc->log2_chroma_h) : size.height();
        const int rowBytes = av_image_get_linesize(format, size.width(), p);
        // The last row needs only its picture bytes, not a full line, so a plane needs
        // linesize*(rows-1) + rowBytes bytes.
        if (!data[p] || rowBytes <= 0 || linesize[p] < rowBytes ||
            available[p] < std::size_t(linesize[p]) * (rows - 1) + std::size_t(rowBytes))
            throw std::runtime_error("plane " + std::to_string(p) + " is shorter than the picture");
    }
}

PixelSource PixelSource::fromImage(const QImage& image, QImage& keep) {
    PixelSource source;
    const QImage* pixels = &image;
    // Formats libswscale reads directly are used in place. Any other is converted into `keep`,
    // which the caller must hold while the source is used, since data[0] then points into it.
    switch (image.format()) {
        case QImage::Format_RGBA8888: source.pixelFormat = AV_PIX_FMT_RGBA; break;
        case QImage::Format_RGBX8888: source.pixelFormat = AV_PIX_FMT_RGB0; break;
        case QImage::Format_RGB32: source.pixelFormat = AV_PIX_FMT_0RGB32; break;
        case QImage::Format_ARGB32: source.pixelFormat = AV_PIX_FMT_RGB32; break;
        default:
            keep = image.convertToFormat(QImage::Format_RGBA8888);
            pixels = &keep;
            source.pixelFormat = AV_PIX_FMT_RGBA;
    }
    source.size = pixels->size();
    source.data[0] = pixels->constBits();
    source.linesize[0] = static_cast<int>(pixels->bytesPerLine());
    return source;
}

FrameConverter::~FrameConverter() { sws_freeContext(sws_); }

SwsContext* FrameConverter::context(const PixelSource& source, QSize from, QSize to, int toFormat, bool toFullRange) {
    // The cached context is reused when sizes and formats match, and replaced otherwise.
    sws_ = sws_getCachedContext(sws_, from.width(), from.height(), static_cast<AVPixelFormat>(source.pixelFormat),
                                to.width(), to.height(), static_cast<AVPixelFormat>(toFormat), SWS_BILINEAR, nullptr,
                                nullptr, nullptr);
    if (!sws_)
        throw std::runtime_error(std::string("cannot convert ") +
                                 av_get_pix_fmt_name(static_cast<AVPixelFormat>(source.pixelFormat)) + " to " +
                                 av_get_pix_fmt_name(static_cast<AVPixelFormat>(toFormat)));
    // BT.601 both ways, the capture library's conversion; only the ranges differ.
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // The input range follows the picture and the output range follows the argument, with
    // brightness 0 and contrast and saturation 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(sws_, bt601, source.fullRange ? 1 : 0, bt601, toFullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
    return sws_;
}

void FrameConverter::convert(const PixelSource& source, QRect crop, const FrameLayout& layout,
                             sdk::CameraImage& frame) {
    // An empty crop means the whole picture.
    if (crop.isEmpty()) crop = QRect(QPoint(0, 0), source.size);
    const bool yuv = layout.format == sdk::ImageFormatGroup::yuv420;
    // yuv420 is written as full-range NV21 (luma, then interleaved V/U); every other format is
    // written as BGRA.
    SwsContext* sws = context(source, crop.size(), layout.size, yuv ? AV_PIX_FMT_NV21 : AV_PIX_FMT_BGRA, true);
    // The planes are sized before their pointers are taken below, since a later resize could move
    // the buffers.
    layout.shape(frame);
    const auto from = planesAt(source, crop.topLeft());
    std::uint8_t* to[4] = {frame.planes[0].bytes.data(), nullptr, nullptr, nullptr};
    int toStride[4] = {frame.planes[0].bytesPerRow, 0, 0, 0};
    sdk::Plane* v = nullptr;
    if (yuv) {
        // The scaler writes whole interleaved V/U rows into the V plane; the U plane is the same
        // bytes one further on, as Android hands them out.
        v = &frame.planes[2];
        // The V plane is enlarged to whole interleaved rows for the scaler, then trimmed after the
        // copy to U.
        v->bytes.resize(std::size_t(v->bytesPerRow) * ((layout.size.height() + 1) / 2));
        to[1] = v->bytes.data();
        toStride[1] = v->bytesPerRow;
    }
    // Reads crop.height() source rows; planesAt has already moved each plane to the crop's
    // top-left.
    sws_scale(sws, from.data(), source.linesize.data(), 0, crop.height(), to, toStride);
    if (v) {
        const std::size_t bytes = layout.chromaPlaneBytes();
        sdk::Plane& u = frame.planes[1];
        // U is V's bytes shifted by one, with the same length; V is then cut to chromaPlaneBytes.
        u.bytes.assign(v->bytes.begin() + 1, v->bytes.begin() + 1 + static_cast<std::ptrdiff_t>(bytes));
        v->bytes.resize(bytes);
    }
}

QImage FrameConverter::toImage(const PixelSource& source, QRect crop, QSize size) {
    if (crop.isEmpty()) crop = QRect(QPoint(0, 0), source.size);
    SwsContext* sws = context(source, crop.size(), size, AV_PIX_FMT_RGBA, true);
    QImage image(size, QImage::Format_RGBA8888);
    if (image.isNull()) throw std::runtime_error("cannot allocate a preview image");
    const auto from = planesAt(source, crop.topLeft());
    std::uint8_t* to[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int toStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, from.data(), source.linesize.data(), 0, crop.height(), to, toStride);
    return image;
}

QRect coverCrop(QSize from, QSize to) {
    if (from.isEmpty() || to.isEmpty()) return {};
    // When the source is wider than the target aspect (cross-multiplied in 64 bits), full height
    // is kept and the width is cropped. For example, 1920×1080 to 480×640 gives width
    // even(1080*480/640) = 810 at x = even(555) = 554.
    if (qint64(from.width()) * to.height() > qint64(to.width()) * from.height()) {
        const int width = std::max(2, even(int(qint64(from.height()) * to.width() / to.height())));
        return {even((from.width() - width) / 2), 0, width, from.height()};
    }
    // Otherwise full width is kept and the height is cropped. Sizes stay at least 2 and offsets
    // stay even, so crops land on whole 4:2:0 chroma samples.
    const int height = std::max(2, even(int(qint64(from.width()) * to.height() / to.width())));
    return {0, even((from.height() - height) / 2), from.width(), height};
}

}  // namespace ekyc
