#pragma once
#include "platform/CameraService.h"

namespace ekyc {

// Real cameras through Qt Multimedia.
class QtCameraService : public CameraService {
public:
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) override;
};

}  // namespace ekyc
