/*
 * Implements CameraService with controllers that play the shared VirtualScene through a FramePump
 * and deliver its frames as if they came from a real camera. The pump's thread passes each output,
 * with a picture already scaled for the preview, to the controller by queued calls. onFrame then
 * updates the preview, completes the pending open, delivers the frame, and feeds an Mp4Recorder
 * while recording. A scene change makes the pump play the new source. The frame size and pixel
 * layout come from the options, or from the preset and the platform.
 */
#include "platform/virtual_camera/VirtualCameraService.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <atomic>

#include "platform/Completer.h"
#include "platform/Console.h"
#include "platform/virtual_camera/FramePump.h"
#include "platform/virtual_camera/Mp4Recorder.h"

namespace ekyc {
namespace {

class VirtualCameraController : public CameraController {
public:
    VirtualCameraController(const CameraDescription& camera, ResolutionPreset preset, bool enableAudio,
                            sdk::ImageFormatGroup format, QSize frameSize, int framesPerSecond,
                            std::shared_ptr<VirtualScene> scene)
        : CameraController(camera, preset, enableAudio, format), layout_{format, frameSize},
          framesPerSecond_(framesPerSecond), scene_(std::move(scene)) {}

    ~VirtualCameraController() override { stop(); }

    // Publishes the requested size for the pump's thread. It draws the pump's image when that
    // already has this size. Otherwise it draws a fast-scaled fallback, kept by picture key and
    // size, so repeated paints before the pump catches up are not rescaled.
    void paintPreview(QPainter& painter, const QRectF& target) const override {
        if (picture_.isNull()) return;
        const QSize size = target.size().toSize();
        // The pump's thread scales each picture to the size the preview last asked for; only the first
        // frames after a change of size are scaled here.
        previewSize_.store(packSize(size), std::memory_order_relaxed);
        if (scaled_.size() != size) {
            if (fallbackKey_ != picture_.cacheKey() || fallback_.size() != size) {
                fallback_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                .convertToFormat(QImage::Format_RGB32);
                fallbackKey_ = picture_.cacheKey();
            }
            painter.drawImage(target.topLeft(), fallback_);
            return;
        }
        painter.drawImage(target.topLeft(), scaled_);
    }

protected:
    QCoro::Task<QSize> open() override {
        // A new Completer for each open, so a result from an earlier open does not carry over.
        started_ = Completer<bool>();
        // The pump's thread hands over through queued calls to this object: the pump stops before this
        // goes, and calls still queued then are dropped with it.
        pump_ = std::make_unique<FramePump>(
            layout_, framesPerSecond_,
            [this](FramePump::Output output) {
                // Smooth scaling runs on the pump's thread, keeping its cost off the thread that
                // paints.
                QImage shown = scaleForPreview(output.picture);
                QMetaObject::invokeMethod(
                    this, [this, output, shown] { onFrame(output, shown); }, Qt::QueuedConnection);
            },
            [this](QString error) {
                QMetaObject::invokeMethod(this, [this, error] { onSourceError(error); }, Qt::QueuedConnection);
            });
        // this is the connection's context, and stop removes the connection, so scene changes
        // reach only a running pump.
        QObject::connect(scene_.get(), &VirtualScene::changed, this, [this](const QString& source) {
            if (pump_) pump_->play(source);
        });
        pump_->play(scene_->current());
        Completer<bool> started = started_;
        const bool ok = co_await started;
        // A source error before any frame fails the open; stop tears the pump down, and the error
        // carries the text that onSourceError stored.
        if (!ok) {
            stop();
            throw CameraException(QStringLiteral("virtualCameraSource"), sourceError_);
        }
        QSize size = layout_.size;
        co_return size;
    }

    QCoro::Task<void> close() override {
        stop();
        co_return;
    }

    // Assigning over an earlier recorder destroys it, which stops that recorder and removes its
    // unfinished file.
    QCoro::Task<void> beginRecording(QString path) override {
        try {
            recorder_ = std::make_unique<Mp4Recorder>(path, layout_.size, framesPerSecond_);
        } catch (const std::exception& e) {
            throw CameraException(QStringLiteral("videoRecordingFailed"), QString::fromStdString(e.what()));
        }
        co_return;
    }

    QCoro::Task<QString> endRecording() override {
        if (!recorder_) throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("not recording"));
        // Moving the recorder out stops onFrame from adding frames while the file is completed.
        std::unique_ptr<Mp4Recorder> recorder = std::move(recorder_);
        Completer<QString> finished;
        // done runs on the encoder's thread, so the result is posted to the application object's
        // thread and the Completer is settled there.
        recorder->finish([finished](QString error) mutable {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [finished, error]() mutable {
                    if (error.isEmpty())
                        finished.complete(QString());
                    else
                        finished.completeError(std::make_exception_ptr(
                            CameraException(QStringLiteral("videoRecordingFailed"), error)));
                },
                Qt::QueuedConnection);
        });
        Completer<QString> waiting = finished;
        co_await waiting;
        // The recorder lives in this frame until here. Its destructor then joins a worker that has
        // already ended and keeps the completed file.
        QString path = recorder->path();
        co_return path;
    }

private:
    // Packs width and height into one 64-bit value so the atomic hands both over together; for
    // example, 640x480 becomes (640 << 32) | 480.
    static quint64 packSize(QSize size) { return (quint64(quint32(size.width())) << 32) | quint32(size.height()); }
    static QSize unpackSize(quint64 packed) { return {int(packed >> 32), int(packed & 0xFFFFFFFFu)}; }

    // On the pump's thread: the picture smoothly scaled to the preview's size, in a format drawn by a
    // plain copy. A still picture is the same image frame after frame, so it is scaled once per size.
    QImage scaleForPreview(const QImage& picture) {
        // Relaxed order is enough: only this value passes between the threads, and no other data
        // depends on it.
        const QSize size = unpackSize(previewSize_.load(std::memory_order_relaxed));
        // Returns an empty image until the preview has been painted once; paintPreview then draws
        // its fallback.
        if (size.isEmpty() || picture.isNull()) return {};
        if (pumpKey_ != picture.cacheKey() || pumpScaled_.size() != size) {
            pumpScaled_ = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
            pumpKey_ = picture.cacheKey();
        }
        return pumpScaled_;
    }

    void onFrame(const FramePump::Output& output, const QImage& shown) {
        // After close or a failed open, pump_ is null, so frames still queued for a live
        // controller are dropped.
        if (!pump_) return;
        pump_->consumed();
        picture_ = output.picture;
        scaled_ = shown;
        started_.complete(true);
        emit previewChanged();
        deliverFrame(output.frame);
        // The recorder gets the same frame that was just delivered.
        if (recorder_) recorder_->add(output.frame);
    }

    // An error before the first frame fails open; a later one is only logged and stored.
    void onSourceError(const QString& error) {
        Console::print(QStringLiteral("Virtual camera: ") + error);
        sourceError_ = error;
        started_.complete(false);
    }

    // Called by close, by the destructor and by a failed open, so it must work when already
    // stopped. The connection goes first, so no scene change reaches a dying pump. The recorder
    // goes before the pump, which deletes its unfinished file.
    void stop() {
        if (scene_) QObject::disconnect(scene_.get(), nullptr, this, nullptr);
        recorder_.reset();
        pump_.reset();
    }

    const FrameLayout layout_;
    const int framesPerSecond_;
    std::shared_ptr<VirtualScene> scene_;
    std::unique_ptr<FramePump> pump_;
    std::unique_ptr<Mp4Recorder> recorder_;
    Completer<bool> started_;
    QString sourceError_;
    QImage picture_;
    QImage scaled_;  // picture_ at the preview's size, when the pump knew it
    mutable QImage fallback_;
    mutable qint64 fallbackKey_ = 0;
    // mutable because the const paintPreview writes the size the pump's thread reads.
    mutable std::atomic<quint64> previewSize_{0};
    QImage pumpScaled_;  // the pump's thread only
    qint64 pumpKey_ = 0;
};

}  // namespace

VirtualCameraService::VirtualCameraService(std::shared_ptr<VirtualScene> scene, VirtualCameraOptions options)
    : scene_(std::move(scene)), options_(std::move(options)) {}

QCoro::Task<std::vector<CameraDescription>> VirtualCameraService::availableCameras() {
    std::vector<CameraDescription> cameras = options_.cameras;
    co_return cameras;
}

QSize VirtualCameraService::frameSize(ResolutionPreset preset) const {
    if (!options_.frameSize.isEmpty()) return options_.frameSize;
    // transposed swaps the sides, turning a landscape preset upright; for example, 1280x720
    // becomes 720x1280.
    return presetFrameSize(preset).transposed();
}

std::shared_ptr<CameraController> VirtualCameraService::createController(const CameraDescription& camera,
                                                                         ResolutionPreset preset, bool enableAudio) {
    const sdk::ImageFormatGroup format = options_.format.value_or(platformImageFormatGroup());
    return std::make_shared<VirtualCameraController>(camera, preset, enableAudio, format, frameSize(preset),
                                                     options_.framesPerSecond, scene_);
}

}  // namespace ekyc
