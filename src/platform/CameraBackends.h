#pragma once
#include <memory>

#include "platform/CameraService.h"
#include "platform/virtual_camera/VirtualCameraService.h"

namespace ekyc {

// The two camera services as the host program starts them. Both live in the camera library, which is
// loaded when the first camera is asked for. Their lists come without it: the virtual cameras' is known
// beforehand, the machine's is read from its video nodes when Qt Multimedia runs its ffmpeg backend
// (QT_MEDIA_BACKEND=ffmpeg when the service is made); with another backend, asking for the machine's
// cameras loads the library.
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
