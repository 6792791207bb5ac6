/*
 * Opens and releases a screen's camera controller, taken from AppConfig, and passes each frame on
 * with the description of the camera that produced it. open() first disposes any current
 * controller, then checks mayHold_ both before creating a new one and after it finishes
 * initialising. It also gives up if the object died or the controller was replaced meanwhile.
 * isOpening_ keeps openings from overlapping, while isInitialized_ and the changed signal tell the
 * screen when a picture can be drawn. release, pause and hidePicture all clear isInitialized_ and
 * emit changed at once.
 */
#include "step_three/ScreenCamera.h"

#include <QPointer>

#include "helpers/app_config.h"
#include "platform/Console.h"
#include "utils/ScopeExit.h"

namespace ekyc {
namespace {

void printCameraError(const std::exception& e) { Console::print(QStringLiteral("Camera Error ") + QString::fromUtf8(e.what())); }

}  // namespace

// The plain listener is wrapped to ignore the source, so both constructors share one path.
ScreenCamera::ScreenCamera(std::function<bool()> mayHold, ImageStreamListener onFrame, QObject* parent)
    : ScreenCamera(
          std::move(mayHold),
          SourcedFrameListener([onFrame = std::move(onFrame)](const CameraFrame& frame, const CameraDescription&) {
              onFrame(frame);
          }),
          parent) {}

ScreenCamera::ScreenCamera(std::function<bool()> mayHold, SourcedFrameListener onFrame, QObject* parent)
    : QObject(parent), mayHold_(std::move(mayHold)), onFrame_(std::move(onFrame)) {}

ScreenCamera::~ScreenCamera() {
    // Nothing was ever opened, or it was already released: there is nothing to dispose.
    if (!controller_) return;
    // Its screen is going: the release is not news any more.
    disconnect(controller_.get(), nullptr, this, nullptr);
    controller_->dispose();
}

QCoro::Task<void> ScreenCamera::open(CameraDescription description) {
    // A request made while an opening runs is not queued; the caller's description is lost.
    if (isOpening_) co_return;
    isOpening_ = true;
    QPointer<ScreenCamera> self(this);
    // Cleared however the opening ends, so a failed camera does not block later ones.
    const ScopeExit done([self] {
        if (self) self->isOpening_ = false;
    });
    if (controller_) {
        // Moving the controller out first leaves controller_ empty during the await, so the screen
        // shows no picture while the old camera is disposed.
        std::shared_ptr<CameraController> old = std::move(controller_);
        isInitialized_ = false;
        emit changed();
        QCoro::Task<void> releasing = old->dispose();
        co_await std::move(releasing);
        // The screen may have been destroyed while the old camera was being disposed.
        if (!self) co_return;
    }
    if (!mayHold_()) co_return;
    std::shared_ptr<CameraController> controller;
    try {
        controller = AppConfig::instance().getCameraController(description);
    } catch (const CameraException& e) {
        printCameraError(e);
        co_return;
    }
    controller_ = controller;
    connect(controller.get(), &CameraController::valueChanged, this, &ScreenCamera::changed);
    try {
        QCoro::Task<void> opening = controller->initialize();
        co_await std::move(opening);
        if (!self) co_return;
        // If release() dropped the controller during initialisation, controller_ differs and the
        // flag stays false.
        if (controller_ == controller) isInitialized_ = true;
    } catch (const CameraException& e) {
        printCameraError(e);
    }
    // A newer opening or a release took over while this one awaited; it owns the state now.
    if (!self || controller_ != controller) co_return;
    if (!mayHold_()) {
        // Covered or gone while it was opening.
        isInitialized_ = false;
        controller_.reset();
        emit changed();
        // The screen is told first, then the camera it no longer shows is disposed.
        controller->dispose();
        co_return;
    }
    emit changed();
    // A failed initialize leaves the value uninitialised, so no stream is started.
    if (!controller->value().isInitialized || controller->isDisposed()) co_return;
    try {
        // Each frame goes out with the camera that delivers it, not the one asked for last.
        controller->startImageStream(
            [onFrame = onFrame_, source = controller->description()](const CameraFrame& frame) { onFrame(frame, source); });
    } catch (const CameraException& e) {
        printCameraError(e);
    }
}

QCoro::Task<void> ScreenCamera::release() {
    isInitialized_ = false;
    std::shared_ptr<CameraController> old = std::move(controller_);
    emit changed();
    if (!old) co_return;
    QCoro::Task<void> releasing = old->dispose();
    co_await std::move(releasing);
}

void ScreenCamera::pause() {
    if (!controller_) return;
    isInitialized_ = false;
    emit changed();
    controller_->dispose();
}

void ScreenCamera::hidePicture() {
    isInitialized_ = false;
    emit changed();
}

}  // namespace ekyc
