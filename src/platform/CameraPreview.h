#pragma once
#include <QPointer>
#include <QWidget>

#include "platform/CameraService.h"

namespace ekyc {

// The live picture of a camera, centred and scaled to cover the widget (the overflow is cut equally
// from both sides, as the capture library's crop assumes). Black while there is no open camera.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(QWidget* parent = nullptr);

    // Shows `controller` (not owned; null shows black).
    void setController(CameraController* controller);
    CameraController* controller() const { return controller_; }

    // Where a frame of `frameSize` lands when it covers `area`.
    static QRectF coverRect(QSizeF frameSize, const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CameraController> controller_;
};

}  // namespace ekyc
