#pragma once
#include "platform/CameraService.h"

namespace ekyc {

// Real cameras through Qt Multimedia. Recording writes MP4 when Qt's ffmpeg media backend is in use
// (QT_MEDIA_BACKEND=ffmpeg, set before the application object is made).
class QtCameraService : public CameraService {
public:
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) override;
};

}  // namespace ekyc
