#pragma once
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
#include <qcoro/qcorotask.h>

#include "ekyc_sdk/utils/camera_image.h"

class QPainter;

namespace ekyc {

enum class CameraLensDirection { front, back, external };
enum class ResolutionPreset { low, medium, high, veryHigh, ultraHigh, max };

struct CameraDescription {
    QString name;
    CameraLensDirection lensDirection = CameraLensDirection::back;
    int sensorOrientation = 0;  // degrees
    bool operator==(const CameraDescription&) const = default;
};

// The camera service's own error kind.
class CameraException : public std::runtime_error {
public:
    CameraException(QString code, QString description)
        : std::runtime_error((QStringLiteral("CameraException(") + code + ", " + description + ")").toStdString()),
          code_(std::move(code)), description_(std::move(description)) {}
    const QString& code() const { return code_; }
    const QString& description() const { return description_; }

private:
    QString code_, description_;
};

// The frame size a preset asks for, long side first (a sensor's landscape size).
QSize presetFrameSize(ResolutionPreset preset);
// The frame layout of the platform's image stream: BGRA on iOS, YUV 4:2:0 elsewhere.
sdk::ImageFormatGroup platformImageFormatGroup();

// What a controller's listeners see.
struct CameraValue {
    bool isInitialized = false;
    bool isStreamingImages = false;
    bool isRecordingVideo = false;
    QSize previewSize;  // of the frames, in pixels
    std::optional<QString> errorDescription;

    // Width over height of the frames; 1 before the first frame size is known.
    double aspectRatio() const;
};

// One frame of the image stream. Frames are immutable and shared, so holding the latest one costs
// nothing and a frame can go to another thread as it is.
using CameraFrame = std::shared_ptr<const sdk::CameraImage>;
using ImageStreamListener = std::function<void(const CameraFrame&)>;

// A camera opened with a preset; initialised and disposed by the screen that made it. Shared: an
// operation keeps the controller alive until it ends, so a screen may drop its reference at any time.
// Every operation runs on the UI thread; the listener and the signals are called there too.
class CameraController : public QObject, public std::enable_shared_from_this<CameraController> {
    Q_OBJECT
public:
    CameraController(CameraDescription description, ResolutionPreset preset, bool enableAudio,
                     sdk::ImageFormatGroup imageFormatGroup);
    ~CameraController() override;

    const CameraDescription& description() const { return description_; }
    ResolutionPreset resolutionPreset() const { return preset_; }
    bool enableAudio() const { return enableAudio_; }
    sdk::ImageFormatGroup imageFormatGroup() const { return imageFormatGroup_; }
    const CameraValue& value() const { return value_; }
    bool isDisposed() const { return disposed_; }

    // Opens the camera; throws CameraException. A released controller keeps its description and its
    // last value (it still reports itself initialised), as the screens' life-cycle rules expect.
    QCoro::Task<void> initialize();
    // Releases the camera; later calls do nothing.
    QCoro::Task<void> dispose();

    // Every frame goes to `listener` until stopImageStream; throws CameraException when the camera
    // is not open or already streaming.
    void startImageStream(ImageStreamListener listener);
    void stopImageStream();

    // Video of what the camera sees, into a new file of the private temporary folder.
    QCoro::Task<void> prepareForVideoRecording();
    QCoro::Task<void> startVideoRecording();
    // Ends the recording and gives the file's path.
    QCoro::Task<QString> stopVideoRecording();

    // Paints the latest frame into `target` (the frame keeps its aspect ratio; the caller clips).
    virtual void paintPreview(QPainter& painter, const QRectF& target) const = 0;

signals:
    void valueChanged();
    void previewChanged();

protected:
    // The backend's side. open() gives the frame size; each may throw CameraException.
    virtual QCoro::Task<QSize> open() = 0;
    virtual QCoro::Task<void> close() = 0;
    virtual QCoro::Task<void> beginRecording(QString path) = 0;
    virtual QCoro::Task<QString> endRecording() = 0;

    // Backends hand every frame here, on the UI thread.
    void deliverFrame(const CameraFrame& frame);
    // The frame size changed (a new source, a new format).
    void setPreviewSize(QSize size);

private:
    void update(const std::function<void(CameraValue&)>& change);
    void requireOpen(const char* operation) const;

    CameraDescription description_;
    ResolutionPreset preset_;
    bool enableAudio_;
    sdk::ImageFormatGroup imageFormatGroup_;
    CameraValue value_;
    ImageStreamListener listener_;
    bool open_ = false;
    bool opening_ = false;
    bool disposed_ = false;
};

class CameraService {
public:
    virtual ~CameraService() = default;
    // Throws CameraException for the service's own failures.
    virtual QCoro::Task<std::vector<CameraDescription>> availableCameras() = 0;
    virtual std::shared_ptr<CameraController> createController(const CameraDescription& camera,
                                                               ResolutionPreset preset, bool enableAudio) = 0;
};

}  // namespace ekyc
