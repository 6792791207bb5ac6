#include "platform/CameraBackends.h"

#include "platform/OnDemandCameraService.h"
#include "platform/OnDemandLibrary.h"

namespace ekyc {

std::unique_ptr<CameraService> makeSystemCameraService() {
    return std::make_unique<OnDemandCameraService>([] {
        const auto make = reinterpret_cast<camera_library::NewSystem>(
            OnDemandLibrary(camera_library::kName).resolve(camera_library::kSystem));
        return std::unique_ptr<CameraService>(make());
    });
}

std::unique_ptr<CameraService> makeVirtualCameraService(std::shared_ptr<VirtualScene> scene,
                                                        VirtualCameraOptions options) {
    std::vector<CameraDescription> cameras = options.cameras;
    return std::make_unique<OnDemandCameraService>(
        [scene = std::move(scene), options = std::move(options)] {
            const auto make = reinterpret_cast<camera_library::NewVirtual>(
                OnDemandLibrary(camera_library::kName).resolve(camera_library::kVirtual));
            return std::unique_ptr<CameraService>(make(&scene, &options));
        },
        std::move(cameras));
}

}  // namespace ekyc
