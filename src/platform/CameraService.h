#pragma once
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>
#include <qcoro/qcorotask.h>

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

// A camera opened with a preset; initialised and disposed by the screen that made it.
class CameraController {
public:
    virtual ~CameraController() = default;
    virtual const CameraDescription& description() const = 0;
    virtual ResolutionPreset resolutionPreset() const = 0;
    virtual bool enableAudio() const = 0;
};

class CameraService {
public:
    virtual ~CameraService() = default;
    // Throws CameraException for the service's own failures.
    virtual QCoro::Task<std::vector<CameraDescription>> availableCameras() = 0;
    virtual std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                               ResolutionPreset preset, bool enableAudio) = 0;
};

}  // namespace ekyc
