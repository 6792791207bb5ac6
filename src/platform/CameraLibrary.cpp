// The camera library's entry points, looked up by name when the module loads it (platform/CameraBackends).
#include "platform/CameraBackends.h"
#include "platform/QtCameraService.h"

#include <type_traits>

extern "C" {

ekyc::CameraService* ekyc_new_system_camera_service() { return new ekyc::QtCameraService; }

ekyc::CameraService* ekyc_new_virtual_camera_service(const std::shared_ptr<ekyc::VirtualScene>* scene,
                                                     const ekyc::VirtualCameraOptions* options) {
    return new ekyc::VirtualCameraService(*scene, *options);
}

}  // extern "C"

// The module calls them through these types.
static_assert(std::is_same_v<decltype(&ekyc_new_system_camera_service), ekyc::camera_library::NewSystem>);
static_assert(std::is_same_v<decltype(&ekyc_new_virtual_camera_service), ekyc::camera_library::NewVirtual>);
