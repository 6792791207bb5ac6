#include "platform/CameraBackends.h"

#include <QtGlobal>

#include "platform/OnDemandCameraService.h"
#include "platform/OnDemandLibrary.h"
#include "platform/V4l2CameraList.h"

namespace ekyc {

namespace {

// Qt Multimedia's ffmpeg backend lists the Linux video nodes; the same list is read from them here, so
// that start-up does not wait for Qt Multimedia and FFmpeg (some seventy libraries). With any other
// backend the list is Qt Multimedia's own.
OnDemandCameraService::List systemCameraList() {
#ifdef Q_OS_LINUX
    if (qgetenv("QT_MEDIA_BACKEND") == "ffmpeg") return [] { return V4l2CameraList().cameras(); };
#endif
    return {};
}

}  // namespace

std::unique_ptr<CameraService> makeSystemCameraService() {
    return std::make_unique<OnDemandCameraService>(
        [] {
            const auto make = reinterpret_cast<camera_library::NewSystem>(
                OnDemandLibrary(camera_library::kName).resolve(camera_library::kSystem));
            return std::unique_ptr<CameraService>(make());
        },
        systemCameraList());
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
        [cameras = std::move(cameras)] { return cameras; });
}

}  // namespace ekyc
