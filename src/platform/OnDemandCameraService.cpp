/*
 * Makes the real camera service through make_ the first time one is needed and keeps it in
 * service_ for every later call. Until then a given list_ answers availableCameras without making
 * the service; once the service exists, listing goes through it. Failures of either function come
 * out as CameraException with their own codes.
 */
#include "platform/OnDemandCameraService.h"

#include <exception>

namespace ekyc {

OnDemandCameraService::OnDemandCameraService(Make make, List list) : make_(std::move(make)), list_(std::move(list)) {}

OnDemandCameraService::~OnDemandCameraService() = default;

CameraService& OnDemandCameraService::service() {
    if (!service_) {
        try {
            service_ = make_();
        } catch (const std::exception& e) {
            throw CameraException(QStringLiteral("cameraServiceUnavailable"), QString::fromUtf8(e.what()));
        }
        // make_ returning null is a failure as well; service_ stays empty, so the next call tries
        // make_ again.
        if (!service_)
            throw CameraException(QStringLiteral("cameraServiceUnavailable"), QStringLiteral("no camera service"));
    }
    return *service_;
}

std::vector<CameraDescription> OnDemandCameraService::listWithoutService() const {
    try {
        return list_();
    } catch (const CameraException&) {
        // A CameraException from list_ passes through unchanged, keeping its own code.
        throw;
    } catch (const std::exception& e) {
        throw CameraException(QStringLiteral("cameraListUnavailable"), QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::vector<CameraDescription>> OnDemandCameraService::availableCameras() {
    if (list_ && !service_) {
        std::vector<CameraDescription> cameras = listWithoutService();
        co_return cameras;
    }
    QCoro::Task<std::vector<CameraDescription>> listing = service().availableCameras();
    std::vector<CameraDescription> cameras = co_await std::move(listing);
    co_return cameras;
}

std::shared_ptr<CameraController> OnDemandCameraService::createController(const CameraDescription& camera,
                                                                          ResolutionPreset preset, bool enableAudio) {
    return service().createController(camera, preset, enableAudio);
}

}  // namespace ekyc
