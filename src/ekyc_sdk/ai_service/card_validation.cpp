/*
 * Checks a single card frame on the calling thread. detect cuts the capture rectangle out of the
 * camera frame and turns it upright, detectImage scores it with CardLiveness and picks the best
 * class, and validation and reportedClass compare that class with the side the configuration
 * expects. The verdict goes to takePicture. Until the card model has loaded, each check throws
 * instead of calling back.
 */
#include "ekyc_sdk/ai_service/card_validation.h"

#include <algorithm>
#include <string>

#include "ekyc_sdk/utils/inage_utils.h"
#include "ekyc_sdk/utils/upright_frame.h"
#include "platform/Platform.h"

namespace ekyc::sdk {

CardValidation::CardValidation(SdkConfig& sdkConfig, std::unique_ptr<CardValidationCallBack> callback,
                               InterpreterFactory models)
    : validationCallBack_(std::move(callback)), cardLiveness_(std::move(models)), sdkConfig_(sdkConfig) {
    // Loading finishes later, so detect and detectImage throw until isModelLoaded() is true.
    cardLiveness_.loadModel();
}

void CardValidation::detect(const CameraImage& frame) {
    // Only the pixels under the capture rectangle are converted, straight into their upright place.
    const int degrees = Platform::isAndroid() ? sdkConfig_.cameraDescription.sensorOrientation : 0;
    // An empty result means the frame's pixel format is not handled; throwing here means no
    // callback is made.
    const std::optional<UprightFrame> upright = UprightFrame::of(frame, degrees);
    if (!upright) throw CardValidationError("unsupported camera image format");
    detectImage(upright->image(ImageUtils::cropRect(upright->size(), sdkConfig_), crops_));
}

void CardValidation::detectImage(const QImage& image) {
    const std::optional<std::vector<float>> scores = cardLiveness_.predict(image);
    if (!scores) throw CardValidationError("the card model is not loaded");
    // The argmax index is cast to CardValidationClass, so the model's output order must match the
    // enum. Any other count is rejected.
    if (scores->size() != static_cast<std::size_t>(kCardClassifierOutputs))
        throw CardValidationError("the card model gave " + std::to_string(scores->size()) + " scores, expected " +
                                  std::to_string(kCardClassifierOutputs));
    // First of equal maxima wins.
    const auto best = std::max_element(scores->begin(), scores->end()) - scores->begin();
    const auto cardClass = static_cast<CardValidationClass>(best);
    const ValidationStep step = sdkConfig_.validationStep;
    const bool isValid = validation(cardClass, step);
    // takePicture receives the reported class, which can be invalid_SIDE, together with the
    // verdict from validation on the raw class.
    if (validationCallBack_) validationCallBack_->takePicture(image, reportedClass(cardClass, step), isValid);
}

// This writes into the caller's SdkConfig through the stored reference, so the change is visible
// to every holder of that configuration.
void CardValidation::changeCamera(const CameraDescription& camera) { sdkConfig_.cameraDescription = camera; }

// A two-sided class passes at any step, a one-sided class passes only at its own side's step, and
// a no-side class never passes.
bool CardValidation::validation(CardValidationClass cardClass, ValidationStep step) {
    switch (CardValidationClassExt::side(cardClass)) {
    case CardSide::both:
        return true;
    case CardSide::front:
        return step == ValidationStep::CARDFRONT;
    case CardSide::back:
        return step == ValidationStep::CARDBACK;
    case CardSide::none:
        return false;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

CardValidationClass CardValidation::reportedClass(CardValidationClass cardClass, ValidationStep step) {
    const CardSide side = CardValidationClassExt::side(cardClass);
    const bool oneSided = side == CardSide::front || side == CardSide::back;
    // For example, a back-side class while the step is CARDFRONT is reported as invalid_SIDE.
    // Classes of both sides or of no side are reported unchanged.
    return oneSided && !validation(cardClass, step) ? CardValidationClass::invalid_SIDE : cardClass;
}

}  // namespace ekyc::sdk
