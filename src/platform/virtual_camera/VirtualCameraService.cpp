#include "platform/virtual_camera/VirtualCameraService.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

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

    void paintPreview(QPainter& painter, const QRectF& target) const override {
        if (picture_.isNull()) return;
        // A still picture is the same image frame after frame: it is scaled once per size.
        const QSize size = target.size().toSize();
        if (shownKey_ != picture_.cacheKey() || shown_.size() != size) {
            shown_ = QPixmap::fromImage(picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            shownKey_ = picture_.cacheKey();
        }
        painter.drawPixmap(target.topLeft(), shown_);
    }

protected:
    QCoro::Task<QSize> open() override {
        started_ = Completer<bool>();
        // The pump's thread hands over through queued calls to this object: the pump stops before this
        // goes, and calls still queued then are dropped with it.
        pump_ = std::make_unique<FramePump>(
            layout_, framesPerSecond_,
            [this](FramePump::Output output) {
                QMetaObject::invokeMethod(this, [this, output] { onFrame(output); }, Qt::QueuedConnection);
            },
            [this](QString error) {
                QMetaObject::invokeMethod(this, [this, error] { onSourceError(error); }, Qt::QueuedConnection);
            });
        QObject::connect(scene_.get(), &VirtualScene::changed, this, [this](const QString& source) {
            if (pump_) pump_->play(source);
        });
        pump_->play(scene_->current());
        Completer<bool> started = started_;
        const bool ok = co_await started;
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
        std::unique_ptr<Mp4Recorder> recorder = std::move(recorder_);
        Completer<QString> finished;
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
        QString path = recorder->path();
        co_return path;
    }

private:
    void onFrame(const FramePump::Output& output) {
        if (!pump_) return;
        pump_->consumed();
        picture_ = output.picture;
        started_.complete(true);
        emit previewChanged();
        deliverFrame(output.frame);
        if (recorder_) recorder_->add(output.frame);
    }

    void onSourceError(const QString& error) {
        Console::print(QStringLiteral("Virtual camera: ") + error);
        sourceError_ = error;
        started_.complete(false);
    }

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
    mutable QPixmap shown_;
    mutable qint64 shownKey_ = 0;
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
    return presetFrameSize(preset).transposed();
}

std::shared_ptr<CameraController> VirtualCameraService::createController(const CameraDescription& camera,
                                                                         ResolutionPreset preset, bool enableAudio) {
    const sdk::ImageFormatGroup format = options_.format.value_or(platformImageFormatGroup());
    return std::make_shared<VirtualCameraController>(camera, preset, enableAudio, format, frameSize(preset),
                                                     options_.framesPerSecond, scene_);
}

}  // namespace ekyc
