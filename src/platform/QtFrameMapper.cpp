/*
 * Turns Qt video frames into pooled camera images of the target format. map() checks the frame,
 * maps it read-only and takes an image from the pool. It then either copies whole planes byte for
 * byte, or points a PixelSource at the mapped planes and hands it to the FrameConverter. kFormats
 * ties each accepted Qt format to an FFmpeg pixel format; JPEG is accepted apart and decoded by Qt
 * first. An exception during copying or conversion unmaps the frame and yields a null frame.
 */
#include "platform/QtFrameMapper.h"

#include <algorithm>
#include <cstring>
#include <optional>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace ekyc {
namespace {

using VF = QVideoFrameFormat;

// Qt's formats name their bytes in memory order, as FFmpeg's do.
struct FormatRow {
    VF::PixelFormat qt;
    AVPixelFormat av;
};
constexpr FormatRow kFormats[] = {
    {VF::Format_ARGB8888, AV_PIX_FMT_ARGB},   {VF::Format_ARGB8888_Premultiplied, AV_PIX_FMT_ARGB},
    {VF::Format_XRGB8888, AV_PIX_FMT_0RGB},   {VF::Format_BGRA8888, AV_PIX_FMT_BGRA},
    {VF::Format_BGRA8888_Premultiplied, AV_PIX_FMT_BGRA}, {VF::Format_BGRX8888, AV_PIX_FMT_BGR0},
    {VF::Format_ABGR8888, AV_PIX_FMT_ABGR},   {VF::Format_XBGR8888, AV_PIX_FMT_0BGR},
    {VF::Format_RGBA8888, AV_PIX_FMT_RGBA},   {VF::Format_RGBX8888, AV_PIX_FMT_RGB0},
    {VF::Format_YUV420P, AV_PIX_FMT_YUV420P}, {VF::Format_YV12, AV_PIX_FMT_YUV420P},
    {VF::Format_UYVY, AV_PIX_FMT_UYVY422},
    {VF::Format_YUYV, AV_PIX_FMT_YUYV422},    {VF::Format_NV12, AV_PIX_FMT_NV12},
    {VF::Format_NV21, AV_PIX_FMT_NV21},       {VF::Format_Y8, AV_PIX_FMT_GRAY8},
};

// Linear search over the table; a format not listed, JPEG included, gives nullopt.
std::optional<AVPixelFormat> ffmpegFormat(VF::PixelFormat format) {
    for (const FormatRow& row : kFormats)
        if (row.qt == format) return row.av;
    return std::nullopt;
}

// A whole plane of a mapped frame, `skip` bytes in and `drop` bytes short of its end.
void copyPlane(const QVideoFrame& frame, int plane, sdk::Plane& to, int bytesPerPixel, int skip = 0, int drop = 0) {
    // Clamped at zero, so a plane shorter than skip plus drop yields an empty buffer, never a
    // negative length.
    const int bytes = std::max(frame.mappedBytes(plane) - skip - drop, 0);
    to.bytes.resize(static_cast<std::size_t>(bytes));
    if (bytes > 0) std::memcpy(to.bytes.data(), frame.bits(plane) + skip, static_cast<std::size_t>(bytes));
    to.bytesPerRow = frame.bytesPerLine(plane);
    to.bytesPerPixel = bytesPerPixel;
    // Size fields are cleared here; copyPlanes sets them again only for the single BGRA plane.
    to.width.reset();
    to.height.reset();
}

}  // namespace

bool QtFrameMapper::accepts(QVideoFrameFormat::PixelFormat format) {
    return format == VF::Format_Jpeg || ffmpegFormat(format).has_value();
}

bool QtFrameMapper::copiesPlanes(QVideoFrameFormat::PixelFormat format, sdk::ImageFormatGroup target) {
    if (target == sdk::ImageFormatGroup::bgra8888)
        return format == VF::Format_BGRA8888 || format == VF::Format_BGRA8888_Premultiplied ||
               format == VF::Format_BGRX8888;
    return format == VF::Format_NV12 || format == VF::Format_NV21 || format == VF::Format_YUV420P ||
           format == VF::Format_YV12;
}

CameraFrame QtFrameMapper::map(const QVideoFrame& source) {
    // The copy is what gets mapped and unmapped, leaving the caller's handle untouched.
    QVideoFrame frame(source);
    const VF::PixelFormat format = frame.pixelFormat();
    if (!frame.isValid() || frame.size().isEmpty() || !accepts(format)) return nullptr;
    if (!frame.map(QVideoFrame::ReadOnly)) return nullptr;
    std::shared_ptr<sdk::CameraImage> image = pool_.acquire();
    try {
        if (copiesPlanes(format, target_))
            copyPlanes(frame, *image);
        else
            convert(frame, *image);
    } catch (const std::exception&) {
        // The frame is unmapped on the failure path too before the null result.
        frame.unmap();
        return nullptr;
    }
    frame.unmap();
    return image;
}

void QtFrameMapper::copyPlanes(const QVideoFrame& frame, sdk::CameraImage& image) const {
    image.format = target_;
    image.width = frame.width();
    image.height = frame.height();
    const VF::PixelFormat format = frame.pixelFormat();
    if (target_ == sdk::ImageFormatGroup::bgra8888) {
        image.planes.resize(1);
        copyPlane(frame, 0, image.planes[0], 4);
        image.planes[0].width = frame.width();
        image.planes[0].height = frame.height();
        return;
    }
    // YUV output always has three planes; a semi-planar source becomes two interleaved views.
    image.planes.resize(3);
    copyPlane(frame, 0, image.planes[0], 1);
    sdk::Plane& u = image.planes[1];
    sdk::Plane& v = image.planes[2];
    switch (format) {
        case VF::Format_NV12:  // U then V, interleaved: two views one byte apart
            // For an NV12 chroma plane of 3840 bytes, U is bytes 0 to 3838 (drop 1) and V bytes 1
            // to 3839 (skip 1), each 3839 bytes with pixel stride 2.
            copyPlane(frame, 1, u, 2, 0, 1);
            copyPlane(frame, 1, v, 2, 1, 0);
            break;
        case VF::Format_NV21:
            copyPlane(frame, 1, v, 2, 0, 1);
            copyPlane(frame, 1, u, 2, 1, 0);
            break;
        case VF::Format_YV12:  // V plane before the U plane
            // YV12 stores V in plane 1 and U in plane 2, so they are written into U/V order.
            copyPlane(frame, 1, v, 1);
            copyPlane(frame, 2, u, 1);
            break;
        default:
            // I420 already has Y, U and V in order.
            copyPlane(frame, 1, u, 1);
            copyPlane(frame, 2, v, 1);
    }
}

void QtFrameMapper::convert(const QVideoFrame& frame, sdk::CameraImage& image) {
    const FrameLayout layout{target_, frame.size()};
    const VF::PixelFormat format = frame.pixelFormat();
    // JPEG has no FFmpeg row, so Qt decodes it to an image; a failed decode throws and map()
    // returns null.
    if (format == VF::Format_Jpeg) {
        QImage keep;
        const QImage decoded = frame.toImage();
        if (decoded.isNull()) throw std::runtime_error("the JPEG frame does not decode");
        converter_.convert(PixelSource::fromImage(decoded, keep), {}, layout, image);
        return;
    }
    PixelSource source;
    // The optional is always filled here: map() lets through only accepted formats, and each
    // accepted non-JPEG format has a row.
    source.pixelFormat = *ffmpegFormat(format);
    source.size = frame.size();
    // Limited range is assumed unless Qt reports full range.
    source.fullRange = frame.surfaceFormat().colorRange() == VF::ColorRange_Full;
    std::array<std::size_t, 4> available{};
    // At most four planes are recorded; `available` carries each plane's mapped byte count for
    // requirePlaneBytes.
    for (int p = 0; p < frame.planeCount() && p < 4; ++p) {
        source.data[p] = frame.bits(p);
        source.linesize[p] = frame.bytesPerLine(p);
        available[p] = static_cast<std::size_t>(std::max(frame.mappedBytes(p), 0));
    }
    // YV12 is mapped to YUV420P, which expects U before V, so its second and third planes swap
    // together with their strides and sizes.
    if (format == VF::Format_YV12) {
        std::swap(source.data[1], source.data[2]);
        std::swap(source.linesize[1], source.linesize[2]);
        std::swap(available[1], available[2]);
    }
    source.requirePlaneBytes(available);
    converter_.convert(source, {}, layout, image);
}

}  // namespace ekyc
