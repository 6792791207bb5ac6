#pragma once
#include <QSize>
#include <optional>
#include <vector>

#include "platform/CameraService.h"
#include "platform/virtual_camera/VirtualScene.h"

namespace ekyc {

struct VirtualCameraOptions {
    // Empty: the preset's frame size, upright (the phone is held upright and the desktop never
    // turns frames).
    QSize frameSize;
    // Empty: the platform's layout (BGRA on iOS, YUV 4:2:0 elsewhere).
    std::optional<sdk::ImageFormatGroup> format;
    int framesPerSecond = 30;
    std::vector<CameraDescription> cameras = {{QStringLiteral("virtual-back"), CameraLensDirection::back, 0},
                                              {QStringLiteral("virtual-front"), CameraLensDirection::front, 0}};
};

// Cameras that film a VirtualScene: they play its pictures or videos as a steady stream of frames
// and record what they play to MP4 (H.264) files. For machines without a camera, and for tests.
class VirtualCameraService : public CameraService {
public:
    explicit VirtualCameraService(std::shared_ptr<VirtualScene> scene, VirtualCameraOptions options = {});

    VirtualScene& scene() { return *scene_; }
    const VirtualCameraOptions& options() const { return options_; }

    QCoro::Task<std::vector<CameraDescription>> availableCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) override;

    // The frame size of a controller made with `preset`.
    QSize frameSize(ResolutionPreset preset) const;

private:
    std::shared_ptr<VirtualScene> scene_;
    VirtualCameraOptions options_;
};

}  // namespace ekyc
