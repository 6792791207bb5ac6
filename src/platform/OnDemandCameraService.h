#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/CameraService.h"

namespace ekyc {

// Stands in for a camera service until a camera is needed: the real service is made then (its library
// loaded), and every call goes to it from there on. A camera list that can be had without it is answered
// so, so that start-up does not wait for the camera stack.
class OnDemandCameraService : public CameraService {
public:
    using Make = std::function<std::unique_ptr<CameraService>()>;
    // The cameras the real service would list; may throw std::exception.
    using List = std::function<std::vector<CameraDescription>()>;

    // `make` may throw std::exception; it is called at most once with success. Without `list`, the
    // list comes from the real service.
    explicit OnDemandCameraService(Make make, List list = {});
    ~OnDemandCameraService() override;

    // A failure to make the service is a CameraException ("cameraServiceUnavailable"), a failure of
    // `list` one with the code "cameraListUnavailable".
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) override;

    bool isLoaded() const { return service_ != nullptr; }

private:
    CameraService& service();
    std::vector<CameraDescription> listWithoutService() const;

    Make make_;
    List list_;
    std::unique_ptr<CameraService> service_;
};

}  // namespace ekyc
