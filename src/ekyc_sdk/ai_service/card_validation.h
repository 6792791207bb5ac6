#pragma once
#include <QImage>
#include <memory>
#include <stdexcept>

#include "ekyc_sdk/ai_service/card_liveness.h"
#include "ekyc_sdk/callback/card_validation_callback.h"
#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/card_validation_result_handle.h"
#include "ekyc_sdk/utils/image_pool.h"
#include "ekyc_sdk/utils/sdk_config.h"

namespace ekyc::sdk {

// The card check failed to reach a verdict (frame not convertible, model not loaded or unfit).
class CardValidationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks one camera frame of an identity document when the shutter is pressed, on the calling thread.
class CardValidation {
public:
    // Keeps a reference to `sdkConfig`; starts loading the card model without waiting.
    CardValidation(SdkConfig& sdkConfig, std::unique_ptr<CardValidationCallBack> callback,
                   InterpreterFactory models = bundledModels());

    // Converts, turns upright on Android, crops and classifies; the result reaches takePicture before
    // this returns, or an exception is thrown and no callback is made.
    void detect(const CameraImage& frame);
    void detectImage(const QImage& image);
    void changeCamera(const CameraDescription& camera);

    bool isModelLoaded() const { return cardLiveness_.isLoaded(); }

    // Whether `cardClass` is acceptable for the expected side.
    static bool validation(CardValidationClass cardClass, ValidationStep step);
    // The class to report: a valid class of the other side becomes invalid_SIDE.
    static CardValidationClass reportedClass(CardValidationClass cardClass, ValidationStep step);

private:
    std::unique_ptr<CardValidationCallBack> validationCallBack_;
    CardLiveness cardLiveness_;
    SdkConfig& sdkConfig_;
    // Crops handed to takePicture, reused once the screen has let them go.
    ImagePool crops_{2};
};

}  // namespace ekyc::sdk
