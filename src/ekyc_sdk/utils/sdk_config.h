#pragma once
#include <QSizeF>

#include "ekyc_sdk/utils/mask_view.h"
#include "ekyc_sdk/utils/validation_step.h"
#include "platform/CameraService.h"

namespace ekyc::sdk {

// What a capture screen hands to the capture library. The checks keep a reference to it,
// so a camera switch made through either check is seen by both.
struct SdkConfig {
    QSizeF screenSize;
    MaskView maskView;
    ValidationStep validationStep = ValidationStep::CARDFRONT;
    CameraDescription cameraDescription;
};

}  // namespace ekyc::sdk
