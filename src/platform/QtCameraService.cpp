/*
 * Provides cameras through Qt Multimedia. availableCameras lists video inputs by device id, and
 * createController makes a controller that opens the camera whose id equals the description's
 * name. open() wires the camera, an optional audio input, a video sink and a recorder into one
 * capture session. It then awaits whichever comes first: activation, a camera error or a
 * ten-second timer, raced through an Outcome. Each sink frame becomes the latest preview frame
 * and, while images stream, is mapped by QtFrameMapper. Starting and stopping a recording use the
 * same race of state, error and timer.
 */
#include "platform/QtCameraService.h"

#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <memory>

#include "platform/Completer.h"
#include "platform/QtFrameMapper.h"

namespace ekyc {
namespace {

// The limit both for the camera to become active in open() and for the recorder to reach a state
// in recorderReaches.
constexpr int kStartTimeoutMs = 10000;

CameraLensDirection lensOf(const QCameraDevice& device) {
    switch (device.position()) {
        case QCameraDevice::FrontFace: return CameraLensDirection::front;
        case QCameraDevice::BackFace: return CameraLensDirection::back;
        default: return CameraLensDirection::external;
    }
}

// The device's format nearest the preset's frame size; at equal sizes one whose frames reach the
// stream by plane copies.
QCameraFormat formatFor(const QCameraDevice& device, ResolutionPreset preset, sdk::ImageFormatGroup target) {
    const QSize wanted = presetFrameSize(preset);
    QCameraFormat best;
    auto cost = [&](const QCameraFormat& f) {
        const QSize s = f.resolution();
        // Costs compare as pairs, area gap first. For a wanted 1280×720, a 1920×1080 format costs
        // (1152000, …) and a 1280×720 one (0, …), so the exact size wins. Between equal areas, the
        // format that copies planes (0) beats one needing conversion (1).
        const qint64 area = qint64(s.width()) * s.height() - qint64(wanted.width()) * wanted.height();
        return std::pair(std::abs(area), QtFrameMapper::copiesPlanes(f.pixelFormat(), target) ? 0 : 1);
    };
    for (const QCameraFormat& format : device.videoFormats()) {
        // Formats the mapper cannot take are skipped; when none is left the null format comes back
        // and open() keeps the camera's default.
        if (!QtFrameMapper::accepts(format.pixelFormat())) continue;
        if (best.isNull() || cost(format) < cost(best)) best = format;
    }
    return best;
}

// Settled once: true when the awaited state is reached, false on an error or after the time-out.
class Outcome : public QObject {
public:
    Completer<bool> result;
    void settle(bool ok) { result.complete(ok); }
};

class QtCameraController : public CameraController {
public:
    QtCameraController(const CameraDescription& d, ResolutionPreset p, bool audio, sdk::ImageFormatGroup group)
        : CameraController(d, p, audio, group), mapper_(group) {}

    void paintPreview(QPainter& painter, const QRectF& target) const override {
        // Nothing is painted before the first frame or after teardown clears latest_.
        if (!latest_.isValid()) return;
        QVideoFrame frame(latest_);
        QVideoFrame::PaintOptions options;
        // IgnoreAspectRatio stretches the frame to fill `target` whatever their ratios.
        options.aspectRatioMode = Qt::IgnoreAspectRatio;
        frame.paint(&painter, target, options);
    }

protected:
    QCoro::Task<QSize> open() override {
        QCameraDevice device;
        for (const QCameraDevice& candidate : QMediaDevices::videoInputs())
            if (QString::fromUtf8(candidate.id()) == description().name) device = candidate;
        if (device.isNull())
            throw CameraException(QStringLiteral("cameraNotFound"),
                                  QStringLiteral("No camera is named ") + description().name);
        camera_ = std::make_unique<QCamera>(device);
        const QCameraFormat format = formatFor(device, resolutionPreset(), imageFormatGroup());
        if (!format.isNull()) camera_->setCameraFormat(format);
        // The audio input is parented to the session, which owns and deletes it.
        if (enableAudio()) session_.setAudioInput(new QAudioInput(&session_));
        session_.setCamera(camera_.get());
        session_.setVideoSink(&sink_);
        session_.setRecorder(&recorder_);
        // With `this` as context the connection ends when the controller is destroyed; teardown
        // also removes it before the camera goes.
        QObject::connect(&sink_, &QVideoSink::videoFrameChanged, this,
                         [this](const QVideoFrame& frame) { onFrame(frame); });

        QString error;
        // The Outcome is the context of the three connections and the timer below. When it is
        // destroyed at the end of open(), all of them go with it, so a late signal or the timer
        // cannot reach `error` or the Completer once the coroutine has moved on.
        auto outcome = std::make_unique<Outcome>();
        // Only activation settles true; a deactivation is ignored and left to the error handler or
        // the timer.
        QObject::connect(camera_.get(), &QCamera::activeChanged, outcome.get(), [&o = *outcome](bool active) {
            if (active) o.settle(true);
        });
        QObject::connect(camera_.get(), &QCamera::errorOccurred, outcome.get(),
                         [&o = *outcome, &error](QCamera::Error, const QString& text) {
                             error = text;
                             o.settle(false);
                         });
        QTimer::singleShot(kStartTimeoutMs, outcome.get(), [&o = *outcome, &error] {
            error = QStringLiteral("the camera did not start");
            o.settle(false);
        });
        camera_->start();
        Completer<bool> started = outcome->result;
        const bool ok = co_await started;
        if (!ok) {
            // The camera is stopped and released before throwing, so a later open starts afresh.
            // Every failure, the time-out included, is reported as CameraAccessDenied with the
            // captured text.
            teardown();
            throw CameraException(QStringLiteral("CameraAccessDenied"), error);
        }
        // The size reported is that of the active format: the one formatFor picked, or the
        // camera's default when it found none.
        QSize size = camera_->cameraFormat().resolution();
        co_return size;
    }

    QCoro::Task<void> close() override {
        teardown();
        co_return;
    }

    QCoro::Task<void> beginRecording(QString path) override {
        QMediaFormat format(QMediaFormat::MPEG4);
        format.setVideoCodec(QMediaFormat::VideoCodec::H264);
        recorder_.setMediaFormat(format);
        recorder_.setOutputLocation(QUrl::fromLocalFile(path));
        recorder_.setQuality(QMediaRecorder::NormalQuality);
        // The action is handed to recorderReaches so that record() runs only after the state and
        // error watchers are connected.
        QCoro::Task<bool> reaching = recorderReaches(QMediaRecorder::RecordingState, [this] { recorder_.record(); });
        const bool ok = co_await std::move(reaching);
        if (!ok) throw CameraException(QStringLiteral("videoRecordingFailed"), recorder_.errorString());
    }

    QCoro::Task<QString> endRecording() override {
        QCoro::Task<bool> reaching = recorderReaches(QMediaRecorder::StoppedState, [this] { recorder_.stop(); });
        const bool ok = co_await std::move(reaching);
        // Reaching Stopped is not enough: an error the recorder holds by then still fails the
        // recording.
        if (!ok || recorder_.error() != QMediaRecorder::NoError)
            throw CameraException(QStringLiteral("videoRecordingFailed"), recorder_.errorString());
        // The path returned is where the recorder actually wrote, which callers should use instead
        // of the requested one.
        QString path = recorder_.actualLocation().toLocalFile();
        co_return path;
    }

private:
    QCoro::Task<bool> recorderReaches(QMediaRecorder::RecorderState state, std::function<void()> action) {
        auto outcome = std::make_unique<Outcome>();
        QObject::connect(&recorder_, &QMediaRecorder::recorderStateChanged, outcome.get(),
                         [&o = *outcome, state](QMediaRecorder::RecorderState now) {
                             if (now == state) o.settle(true);
                         });
        QObject::connect(&recorder_, &QMediaRecorder::errorOccurred, outcome.get(),
                         [&o = *outcome] { o.settle(false); });
        // The time-out settles false without its own text, so callers report
        // recorder_.errorString(), which may be empty then.
        QTimer::singleShot(kStartTimeoutMs, outcome.get(), [&o = *outcome] { o.settle(false); });
        action();
        // A recorder already in the wanted state after the action returns true without waiting for
        // a signal that may never come.
        if (recorder_.recorderState() == state) co_return true;
        Completer<bool> reached = outcome->result;
        const bool ok = co_await reached;
        co_return ok;
    }

    void onFrame(const QVideoFrame& frame) {
        latest_ = frame;
        setPreviewSize(frame.size());
        emit previewChanged();
        // Every frame refreshes the preview and its size; mapping happens only while images
        // stream, and a null mapping (unreadable or unaccepted frame) is dropped.
        if (!value().isStreamingImages) return;
        const CameraFrame image = mapper_.map(frame);
        if (image) deliverFrame(image);
    }

    void teardown() {
        // Disconnecting the sink first stops frames from reaching onFrame during the teardown; the
        // sink and recorder stay attached to the session for a later open.
        QObject::disconnect(&sink_, nullptr, this, nullptr);
        if (camera_) camera_->stop();
        // The session lets go of the camera before the QCamera is destroyed, so it is never left
        // pointing at a deleted object.
        session_.setCamera(nullptr);
        camera_.reset();
        latest_ = {};
    }

    // Members are destroyed in reverse order, so the camera goes before the recorder, sink and
    // session it was attached to.
    QtFrameMapper mapper_;
    QMediaCaptureSession session_;
    QVideoSink sink_;
    QMediaRecorder recorder_;
    std::unique_ptr<QCamera> camera_;
    QVideoFrame latest_;
};

}  // namespace

// With the ffmpeg backend on Linux the module lists these at start without Qt (platform/V4l2CameraList):
// both give a camera the same name, its node's path.
QCoro::Task<std::vector<CameraDescription>> QtCameraService::availableCameras() {
    std::vector<CameraDescription> cameras;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        cameras.push_back({QString::fromUtf8(device.id()), lensOf(device), 0});
    co_return cameras;
}

std::shared_ptr<CameraController> QtCameraService::createController(const CameraDescription& camera,
                                                                    ResolutionPreset preset, bool enableAudio) {
    // The stream's image format group is fixed per controller and shared with its mapper.
    return std::make_shared<QtCameraController>(camera, preset, enableAudio, platformImageFormatGroup());
}

}  // namespace ekyc
