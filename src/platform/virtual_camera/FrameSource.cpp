/*
 * Picks a source by file name, then turns a still picture or decoded video frames into camera
 * frames cropped to cover the layout, each with its matching preview picture. A picture is
 * converted once per layout and copied into every frame. A video converts each decoded frame and
 * starts over at its end.
 */
#include "platform/virtual_camera/FrameSource.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <stdexcept>

extern "C" {
#include <libavutil/frame.h>
}

namespace ekyc {

// isPicture and isVideo are in FrameSourceKinds.cpp, with the module: a virtual scene uses them at start.

std::unique_ptr<FrameSource> FrameSource::open(const QString& path) {
    if (isVideo(path)) return std::make_unique<VideoSource>(path);
    QImageReader reader(path);
    // Applies the orientation the image file records.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + reader.errorString().toStdString());
    return std::make_unique<PictureSource>(std::move(picture));
}

PictureSource::PictureSource(QImage picture) : picture_(std::move(picture)) {}

void PictureSource::prepare(const FrameLayout& layout) {
    const QRect crop = coverCrop(picture_.size(), layout.size);
    shown_ = picture_.copy(crop)
                 .scaled(layout.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_RGBA8888);
    QImage keep;
    FrameConverter converter;
    converter.convert(PixelSource::fromImage(shown_, keep), {}, layout, prepared_);
    layout_ = layout;
}

QImage PictureSource::next(const FrameLayout& layout, sdk::CameraImage& frame) {
    // The first call, or a change of size or format, converts again; otherwise each frame is a
    // copy.
    if (layout.size != layout_.size || layout.format != layout_.format || shown_.isNull()) prepare(layout);
    frame = prepared_;  // plane by plane into the frame's own buffers
    return shown_;
}

QImage VideoSource::next(const FrameLayout& layout, sdk::CameraImage& frame) {
    const AVFrame* decoded = reader_.next();
    if (!decoded) {
        // At the end the video rewinds once; a video that gives no frame even then throws.
        reader_.rewind();
        decoded = reader_.next();
    }
    if (!decoded) throw std::runtime_error("the video has no frames");
    const PixelSource pixels = VideoFileReader::pixels(*decoded);
    const QRect crop = coverCrop(pixels.size, layout.size);
    // The camera frame and the preview picture each use a converter of their own.
    frames_.convert(pixels, crop, layout, frame);
    return pictures_.toImage(pixels, crop, layout.size);
}

}  // namespace ekyc
