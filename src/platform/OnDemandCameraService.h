#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CameraService.h"

namespace ekyc {

// Stands in for a camera service until a camera is needed: the real service is made then (its library
// loaded), and every call goes to it from there on. A camera list known beforehand is answered without
// it, so that start-up does not wait for the camera stack.
class OnDemandCameraService : public CameraService {
public:
    using Make = std::function<std::unique_ptr<CameraService>()>;

    // `make` may throw std::exception; it is called at most once with success.
    explicit OnDemandCameraService(Make make,
                                   std::optional<std::vector<CameraDescription>> knownCameras = std::nullopt);
    ~OnDemandCameraService() override;

    // A failure to make the service is a CameraException ("cameraServiceUnavailable").
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) override;

    bool isLoaded() const { return service_ != nullptr; }

private:
    CameraService& service();

    Make make_;
    std::optional<std::vector<CameraDescription>> knownCameras_;
    std::unique_ptr<CameraService> service_;
};

}  // namespace ekyc
