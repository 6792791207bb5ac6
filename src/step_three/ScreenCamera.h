#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "platform/CameraService.h"

namespace ekyc {

// The camera of a capture or video screen: opens one camera of the list with its image stream and
// releases it. One opening runs at a time (a request that comes meanwhile is dropped), and a screen
// holds a camera only while `mayHold` says so (its page on top of the navigator): a camera asked for
// by a covered screen is not opened, and one that finishes opening under a later page is released.
class ScreenCamera : public QObject {
    Q_OBJECT
public:
    // A frame with the camera that filmed it.
    using SourcedFrameListener = std::function<void(const CameraFrame& frame, const CameraDescription& source)>;

    ScreenCamera(std::function<bool()> mayHold, ImageStreamListener onFrame, QObject* parent = nullptr);
    ScreenCamera(std::function<bool()> mayHold, SourcedFrameListener onFrame, QObject* parent = nullptr);
    ~ScreenCamera() override;

    // Releases the current camera, then opens `description` and starts its image stream. An opening
    // that fails prints "Camera Error " and the error and leaves no picture.
    QCoro::Task<void> open(CameraDescription description);
    // Releases the camera and drops it; waits for the release.
    QCoro::Task<void> release();
    // Releases the camera but keeps the controller, whose description reopens it (the app went inactive).
    void pause();
    // The picture goes at once, before a switch opens another camera.
    void hidePicture();

    CameraController* controller() const { return controller_.get(); }
    const std::shared_ptr<CameraController>& sharedController() const { return controller_; }
    bool isInitialized() const { return isInitialized_; }
    bool isOpening() const { return isOpening_; }

signals:
    // The controller, its value or whether it is initialised changed: the screen redraws.
    void changed();

private:
    std::function<bool()> mayHold_;
    SourcedFrameListener onFrame_;
    std::shared_ptr<CameraController> controller_;
    bool isInitialized_ = false;
    bool isOpening_ = false;
};

}  // namespace ekyc
