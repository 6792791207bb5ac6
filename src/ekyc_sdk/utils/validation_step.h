#pragma once
#include <QString>

namespace ekyc::sdk {

// The card side the card check expects.
enum class ValidationStep { CARDFRONT = 0, CARDBACK = 1 };

inline QString toString(ValidationStep step) {
    return step == ValidationStep::CARDFRONT ? QStringLiteral("ValidationStep.CARDFRONT")
                                             : QStringLiteral("ValidationStep.CARDBACK");
}

}  // namespace ekyc::sdk
