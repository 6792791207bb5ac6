/*
 * Runs the controller's life cycle on top of the backend hooks (open, close, beginRecording,
 * endRecording) that subclasses supply. Three flags gate the public operations: opening_, open_
 * and disposed_. requireOpen rejects calls made after dispose or before a successful open, and
 * initialize and dispose each handle the other running at the same time. Every change to the
 * public CameraValue goes through update, which emits valueChanged once per change. Frames enter
 * through deliverFrame and reach the listener only while the camera is open.
 */
#include "platform/CameraService.h"

#include <QFile>

#include "platform/Platform.h"
#include "platform/TemporaryDirectory.h"

namespace ekyc {

QSize presetFrameSize(ResolutionPreset preset) {
    switch (preset) {
        case ResolutionPreset::low: return {352, 288};
        case ResolutionPreset::medium: return {720, 480};
        case ResolutionPreset::high: return {1280, 720};
        case ResolutionPreset::veryHigh: return {1920, 1080};
        case ResolutionPreset::ultraHigh: return {3840, 2160};
        case ResolutionPreset::max: return {3840, 2160};
    }
    // Reached only by a value outside the enum's named cases.
    return {1280, 720};
}

sdk::ImageFormatGroup platformImageFormatGroup() {
    return Platform::isIOS() ? sdk::ImageFormatGroup::bgra8888 : sdk::ImageFormatGroup::yuv420;
}

double CameraValue::aspectRatio() const {
    // Example: 1920x1080 gives 1.777…
    return previewSize.isEmpty() ? 1.0 : double(previewSize.width()) / previewSize.height();
}

CameraController::CameraController(CameraDescription description, ResolutionPreset preset, bool enableAudio,
                                   sdk::ImageFormatGroup imageFormatGroup)
    : description_(std::move(description)), preset_(preset), enableAudio_(enableAudio),
      imageFormatGroup_(imageFormatGroup) {}

CameraController::~CameraController() = default;

void CameraController::update(const std::function<void(CameraValue&)>& change) {
    change(value_);
    emit valueChanged();
}

void CameraController::requireOpen(const char* operation) const {
    if (disposed_)
        throw CameraException(QStringLiteral("Disposed CameraController"),
                              QString::fromLatin1(operation) + QStringLiteral("() was called on a disposed CameraController."));
    if (!open_)
        throw CameraException(QStringLiteral("Uninitialized CameraController"),
                              QString::fromLatin1(operation) +
                                  QStringLiteral("() was called on an uninitialized CameraController."));
}

QCoro::Task<void> CameraController::initialize() {
    // Keeps the controller alive across the co_awaits below. It requires the controller to be
    // owned by a std::shared_ptr.
    const auto self = shared_from_this();
    if (disposed_)
        throw CameraException(QStringLiteral("Disposed CameraController"),
                              QStringLiteral("initialize() was called on a disposed CameraController."));
    // A second call made while an open is running returns at once; it does not wait for that open
    // to finish.
    if (open_ || opening_) co_return;
    opening_ = true;
    QSize size;
    try {
        QCoro::Task<QSize> opening = open();
        size = co_await std::move(opening);
    } catch (const CameraException& e) {
        // opening_ is cleared on every failure path, so a later initialize can try again.
        opening_ = false;
        // Only a CameraException records an errorDescription; other exceptions propagate with the
        // value left as it was.
        update([&](CameraValue& v) { v.errorDescription = e.description(); });
        throw;
    } catch (...) {
        opening_ = false;
        throw;
    }
    opening_ = false;
    // dispose returns early while open_ is false, so here the camera that just opened is closed.
    // isInitialized stays false.
    if (disposed_) {  // released while it was opening
        QCoro::Task<void> closing = close();
        co_await std::move(closing);
        co_return;
    }
    open_ = true;
    update([&](CameraValue& v) {
        v.isInitialized = true;
        v.previewSize = size;
        v.errorDescription.reset();
    });
}

QCoro::Task<void> CameraController::dispose() {
    const auto self = shared_from_this();
    if (disposed_) co_return;
    disposed_ = true;
    // Cleared at once, so no frame reaches the listener even while close is still running.
    listener_ = nullptr;
    if (!open_) co_return;  // an open still running closes when it ends
    // Cleared before any await, so deliverFrame drops frames that arrive during the close.
    open_ = false;
    const bool wasRecording = value_.isRecordingVideo;
    if (wasRecording) {
        // A recording nobody stopped is nobody's: it is ended and thrown away.
        try {
            QCoro::Task<QString> ending = endRecording();
            const QString path = co_await std::move(ending);
            // If ending fails, the exception is swallowed and the file is left alone.
            QFile::remove(path);
        } catch (const CameraException&) {
            // The camera goes anyway.
        }
    }
    QCoro::Task<void> closing = close();
    co_await std::move(closing);
    // isInitialized and previewSize keep their last values.
    update([](CameraValue& v) {
        v.isStreamingImages = false;
        v.isRecordingVideo = false;
    });
}

void CameraController::startImageStream(ImageStreamListener listener) {
    requireOpen("startImageStream");
    // On this throw, the listener already installed stays in place.
    if (value_.isStreamingImages)
        throw CameraException(QStringLiteral("A camera has started streaming images."),
                              QStringLiteral("startImageStream was called while a camera was streaming images."));
    listener_ = std::move(listener);
    update([](CameraValue& v) { v.isStreamingImages = true; });
}

void CameraController::stopImageStream() {
    // Does not require an open camera, so it can be called after dispose without throwing.
    if (!value_.isStreamingImages) return;
    listener_ = nullptr;
    update([](CameraValue& v) { v.isStreamingImages = false; });
}

QCoro::Task<void> CameraController::prepareForVideoRecording() {
    requireOpen("prepareForVideoRecording");
    // Only checks the state; there is nothing to prepare.
    co_return;
}

QCoro::Task<void> CameraController::startVideoRecording() {
    const auto self = shared_from_this();
    requireOpen("startVideoRecording");
    if (value_.isRecordingVideo)
        throw CameraException(QStringLiteral("A video recording is already started."),
                              QStringLiteral("startVideoRecording was called when a recording is already started."));
    const QString path = TemporaryDirectory::uniqueFilePath(QStringLiteral("REC_"), QStringLiteral(".mp4"));
    QCoro::Task<void> beginning = beginRecording(path);
    co_await std::move(beginning);
    // Set only after beginRecording succeeds; if it throws, the value is unchanged.
    update([](CameraValue& v) { v.isRecordingVideo = true; });
}

QCoro::Task<QString> CameraController::stopVideoRecording() {
    const auto self = shared_from_this();
    requireOpen("stopVideoRecording");
    if (!value_.isRecordingVideo)
        throw CameraException(QStringLiteral("No video is recording"),
                              QStringLiteral("stopVideoRecording was called when no video is recording."));
    // Cleared before the await, so a second stop made while ending throws "No video is recording".
    // If endRecording throws, the flag stays false.
    update([](CameraValue& v) { v.isRecordingVideo = false; });
    QCoro::Task<QString> ending = endRecording();
    QString path = co_await std::move(ending);
    co_return path;
}

void CameraController::deliverFrame(const CameraFrame& frame) {
    // Frames that arrive before the open completes or after close, and null frames, are ignored.
    if (!open_ || !frame) return;
    if (listener_) {
        // The listener may stop the stream or drop the last reference to this controller.
        const auto self = shared_from_this();
        // A copy, so the listener can call stopImageStream (which resets listener_) while its own
        // function object is still running.
        const ImageStreamListener listener = listener_;
        listener(frame);
    }
}

void CameraController::setPreviewSize(QSize size) {
    // No valueChanged when the size is the same.
    if (size == value_.previewSize) return;
    update([&](CameraValue& v) { v.previewSize = size; });
}

}  // namespace ekyc
