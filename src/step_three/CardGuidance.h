#pragma once
#include <QString>

#include "ekyc_sdk/utils/card_validation_result_handle.h"

namespace ekyc {

// The guidance a capture screen shows for a card verdict.
QString getMessageFromCardValidationResult(sdk::CardValidationClass cardClass);

}  // namespace ekyc
