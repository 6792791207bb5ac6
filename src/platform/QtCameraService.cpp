#include "platform/QtCameraService.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace ekyc {
namespace {

class QtCameraController : public CameraController {
public:
    QtCameraController(CameraDescription d, ResolutionPreset p, bool audio) : d_(std::move(d)), p_(p), audio_(audio) {}
    const CameraDescription& description() const override { return d_; }
    ResolutionPreset resolutionPreset() const override { return p_; }
    bool enableAudio() const override { return audio_; }

private:
    CameraDescription d_;
    ResolutionPreset p_;
    bool audio_;
};

}  // namespace

QCoro::Task<std::vector<CameraDescription>> QtCameraService::availableCameras() {
    std::vector<CameraDescription> cameras;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        CameraDescription d;
        d.name = QString::fromUtf8(device.id());
        d.lensDirection = device.position() == QCameraDevice::FrontFace  ? CameraLensDirection::front
                          : device.position() == QCameraDevice::BackFace ? CameraLensDirection::back
                                                                         : CameraLensDirection::external;
        cameras.push_back(d);
    }
    co_return cameras;
}

std::unique_ptr<CameraController> QtCameraService::createController(const CameraDescription& camera,
                                                                    ResolutionPreset preset, bool enableAudio) {
    return std::make_unique<QtCameraController>(camera, preset, enableAudio);
}

}  // namespace ekyc
