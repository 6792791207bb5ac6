#pragma once
#include <QImage>

#include "ekyc_sdk/utils/card_validation_result_handle.h"

namespace ekyc::sdk {

// Receives the card check's result: the crop under the capture rectangle, its class and the verdict.
class CardValidationCallBack {
public:
    virtual ~CardValidationCallBack() = default;
    virtual void takePicture(const QImage& image, CardValidationClass cardClass, bool isValid) = 0;
};

}  // namespace ekyc::sdk
