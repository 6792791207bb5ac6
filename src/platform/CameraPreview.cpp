/*
 * Paints a controller's latest frame scaled to cover the widget, then an optional overlay on top
 * of it. setController wires the current controller's valueChanged and previewChanged signals to
 * repaints. paintEvent saves and restores the painter around the picture, so the picture's clip
 * and render hints do not carry over to the overlay. coverRect holds the geometry: it takes the
 * larger of the two scale factors and centres the result.
 */
#include "platform/CameraPreview.h"

#include <QPainter>

namespace ekyc {

CameraPreview::CameraPreview(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background before painting, so paintPicture must cover every pixel
    // itself: with the picture, or with black where there is no picture or it falls short.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CameraPreview::setController(CameraController* controller) {
    if (controller_ == controller) return;
    // Removes every connection from the old controller to this widget, so a controller that is no
    // longer shown causes no repaints.
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        connect(controller_, &CameraController::previewChanged, this, qOverload<>(&QWidget::update));
        connect(controller_, &CameraController::valueChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

QRectF CameraPreview::coverRect(QSizeF frameSize, const QRectF& area) {
    if (frameSize.isEmpty() || area.isEmpty()) return area;
    // Example: a 640x480 frame in a 300x300 area gives the scales 0.469 and 0.625. The larger one,
    // 0.625, makes the frame 400x300 at x = -50, so 50 pixels are cut from each side.
    const double scale = std::max(area.width() / frameSize.width(), area.height() / frameSize.height());
    const QSizeF shown = frameSize * scale;
    return {area.center().x() - shown.width() / 2, area.center().y() - shown.height() / 2, shown.width(),
            shown.height()};
}

void CameraPreview::setOverlay(std::function<void(QPainter&)> paintOverlay) {
    paintOverlay_ = std::move(paintOverlay);
    update();
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!paintOverlay_) {
        paintPicture(painter);
        return;
    }
    painter.save();
    paintPicture(painter);
    painter.restore();
    paintOverlay_(painter);
}

void CameraPreview::paintPicture(QPainter& painter) {
    if (!controller_ || !controller_->value().isInitialized || controller_->isDisposed()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Whole pixels: a picture drawn at its own size there is a plain copy, where a fractional position
    // would make every pixel an interpolation. The picture covers the widget, so nothing is filled under it.
    const QSize frame = controller_->value().previewSize;
    const QRect target = coverRect(frame, rect()).toAlignedRect();
    // toAlignedRect rounds outward, so target normally contains the widget. Black is filled only
    // when the frame size is still unknown or the rect does not reach an edge.
    if (frame.isEmpty() || !target.contains(rect())) painter.fillRect(rect(), Qt::black);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    controller_->paintPreview(painter, target);
}

}  // namespace ekyc
