#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/CameraService.h"

namespace ekyc {

// The live picture of a camera, centred and scaled to cover the widget (the overflow is cut equally
// from both sides, as the capture library's crop assumes). Black while there is no open camera. What a
// page lays over the picture for good (a frame, a mask) can be painted with it, in the same repaint.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(QWidget* parent = nullptr);

    // Shows `controller` (not owned; null shows black).
    void setController(CameraController* controller);
    CameraController* controller() const { return controller_; }

    // Paints over the picture (or the black), in the widget's coordinates, whenever the preview is
    // painted. Cheaper than widgets of their own above it, which Qt would repaint one by one with every
    // frame.
    void setOverlay(std::function<void(QPainter&)> paintOverlay);

    // Where a frame of `frameSize` lands when it covers `area`.
    static QRectF coverRect(QSizeF frameSize, const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPicture(QPainter& painter);

    QPointer<CameraController> controller_;
    std::function<void(QPainter&)> paintOverlay_;
};

}  // namespace ekyc
