/*
 * Gives each face verdict its ASCII name and its Vietnamese and English texts, all read from a
 * 16-row table indexed by the enum's numeric value, which runs 0 to 15 with no gaps. The table is
 * a function-local static, built on the first lookup and shared afterwards.
 */
#include "ekyc_sdk/utils/face_validation_response_handler.h"

#include <array>

namespace ekyc::sdk {
namespace {

struct ClassTexts {
    const char* name;
    QString vn;
    QString en;
};

const std::array<ClassTexts, 16>& textTable() {
    // These are built on every call, but only the first call's copies reach the static table
    // below; later calls construct and drop them.
    const QString obstructedVn = QStringLiteral("Đảm bảo khuôn mặt không bị che khuất ");
    const QString obstructedEn = QStringLiteral("Make sure your face is unobstructed");
    const QString invalidVn = QStringLiteral("Khuôn mặt không hợp lệ");
    const QString invalidEn = QStringLiteral("Invalid Face");
    // Row i belongs to the enumerator whose value is i, so rows must stay in the enum's order;
    // HAND, MASK, SUNGLASSES and COVER share one obstruction text, DEEPFAKE and CLOSE_EYES one
    // invalid-face text.
    static const std::array<ClassTexts, 16> table{{
        {"VALID", QStringLiteral("Khuôn mặt hợp lệ"), QStringLiteral("Valid Face")},
        {"HAND", obstructedVn, obstructedEn},
        {"MASK", obstructedVn, obstructedEn},
        {"SUNGLASSES", obstructedVn, obstructedEn},
        {"COVER", obstructedVn, obstructedEn},
        {"INVALID", QStringLiteral("Không tồn tại"), QStringLiteral("InValid Face")},
        {"NO_FACE", QStringLiteral("Không xác định được khuôn mặt"), QStringLiteral("No face detected")},
        {"SMALL_FACE", QStringLiteral("Đưa mặt lại gần khung chụp"), QStringLiteral("Please move your face closer to the oval")},
        {"BIG_FACE", QStringLiteral("Đưa mặt ra xa khung chụp"), QStringLiteral("Please move your face further from the oval")},
        {"TWO_FACE", QStringLiteral("Đảm bảo chỉ có 1 khuôn mặt trong khung hình"),
         QStringLiteral("Make sure there is only 1 face in the frame")},
        {"NO_FACE_FRONT", QStringLiteral("Giữ thẳng khuôn mặt"), QStringLiteral("Keep your face traight")},
        {"NO_FACE_RIGHT", QStringLiteral("Quay phải"), QStringLiteral("Turn right")},
        {"NO_FACE_LEFT", QStringLiteral("Quay trái"), QStringLiteral("Turn left")},
        {"MISS_TRACKING_FACE", QStringLiteral("Giữ khuôn mặt trong khung chụp"),
         QStringLiteral("Please keep your face within the oval")},
        {"DEEPFAKE", invalidVn, invalidEn},
        {"CLOSE_EYES", invalidVn, invalidEn},
    }};
    return table;
}

// Unchecked index: any value outside 0..15 reads past the table.
const ClassTexts& texts(FaceValidationClass value) { return textTable()[static_cast<std::size_t>(value)]; }

}  // namespace

// The names are plain ASCII, so Latin-1 decoding returns them unchanged.
QString FaceValidationClassExt::name(FaceValidationClass value) { return QString::fromLatin1(texts(value).name); }
QString FaceValidationClassExt::vnMessage(FaceValidationClass value) { return texts(value).vn; }
QString FaceValidationClassExt::enMessage(FaceValidationClass value) { return texts(value).en; }

// For SMALL_FACE this gives FaceValidationClass.SMALL_FACE.
QString toString(FaceValidationClass value) {
    return QStringLiteral("FaceValidationClass.") + FaceValidationClassExt::name(value);
}

}  // namespace ekyc::sdk
