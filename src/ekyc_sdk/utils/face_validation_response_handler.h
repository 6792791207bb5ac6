#pragma once
#include <QString>

namespace ekyc::sdk {

// Face-check verdicts. The library itself produces VALID, HAND, MASK, SUNGLASSES, COVER, NO_FACE,
// SMALL_FACE and TWO_FACE; the others exist for the screens.
enum class FaceValidationClass {
    VALID = 0,
    HAND = 1,
    MASK = 2,
    SUNGLASSES = 3,
    COVER = 4,
    INVALID = 5,
    NO_FACE = 6,
    SMALL_FACE = 7,
    BIG_FACE = 8,
    TWO_FACE = 9,
    NO_FACE_FRONT = 10,
    NO_FACE_RIGHT = 11,
    NO_FACE_LEFT = 12,
    MISS_TRACKING_FACE = 13,
    DEEPFAKE = 14,
    CLOSE_EYES = 15,
};

struct FaceValidationClassExt {
    static QString name(FaceValidationClass value);
    static QString vnMessage(FaceValidationClass value);
    static QString enMessage(FaceValidationClass value);
};

// "FaceValidationClass." followed by the value name.
QString toString(FaceValidationClass value);

}  // namespace ekyc::sdk
