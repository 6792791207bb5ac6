#pragma once
#include <memory>

#include "platform/CameraService.h"
#include "platform/virtual_camera/VirtualCameraService.h"

namespace ekyc {

// The two camera services as the host program starts them. Both live in the camera library, which is
// loaded when the camera list or the first camera is asked for; the virtual cameras' list is known
// beforehand, so with them nothing is loaded before a camera opens.
std::unique_ptr<CameraService> makeSystemCameraService();
std::unique_ptr<CameraService> makeVirtualCameraService(std::shared_ptr<VirtualScene> scene,
                                                        VirtualCameraOptions options = {});

// What the camera library exports (platform/CameraLibrary.cpp).
namespace camera_library {
inline constexpr const char* kName = "ekyc_cameras";
inline constexpr const char* kSystem = "ekyc_new_system_camera_service";
inline constexpr const char* kVirtual = "ekyc_new_virtual_camera_service";
using NewSystem = CameraService* (*)();
using NewVirtual = CameraService* (*)(const std::shared_ptr<VirtualScene>* scene, const VirtualCameraOptions* options);
}  // namespace camera_library

}  // namespace ekyc
