#include "ekyc_sdk/ai_service/detect_isolate.h"

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/utils/frame_rotation.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "platform/Platform.h"

namespace ekyc::sdk {

void DetectIsolate::handleRequest(IsolateData& request) {
    try {
        Detector detector(tflr::InterpreterRef::fromAddress(request.interpreterAddress));
        std::optional<QImage> image = ImageUtils::convertCameraImage(request.cameraImage);
        if (!image) throw ImageConversionError("unsupported camera image format");
        if (Platform::isAndroid())
            image = rotateBySensorOrientation(*image, request.sdkConfig.cameraDescription.sensorOrientation);
        std::optional<std::vector<Detection>> full = detector.predict(*image);
        QImage crop = ImageUtils::cropImage(*image, request.sdkConfig);
        std::optional<std::vector<Detection>> inCrop = detector.predict(crop);
        if (!full || !inCrop) throw std::runtime_error("no detection interpreter");
        request.responsePort.send(DetectionReply{std::move(*full), std::move(*image), std::move(*inCrop), std::move(crop)});
    } catch (const std::exception& error) {
        request.responsePort.send(RequestFailure{1, QString::fromStdString(error.what())});
    }
}

}  // namespace ekyc::sdk
