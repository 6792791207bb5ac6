/*
 * Maps each card class to its ASCII name, the Vietnamese text shown to the customer and the card
 * side it counts as valid for, all read from one table indexed by the enum's value. The table is a
 * function-local static, so it is built on first use and shared by every later lookup.
 */
#include "ekyc_sdk/utils/card_validation_result_handle.h"

#include <array>

namespace ekyc::sdk {
namespace {

// Shared by every class whose remedy is bringing the whole card into the frame; kNoGlare serves
// the glare and covered-card classes.
const QString kInsideFrame = QStringLiteral("Hãy đặt thẻ bên trong khung chụp");
const QString kNoGlare = QStringLiteral("Tránh để thẻ bị chói sáng hoặc che khuất thông tin");

struct ClassInfo {
    const char* name;
    QString message;
    CardSide side;
};

// Rows must follow the enum's order exactly, since info() indexes by the enumerator's value: a row
// inserted or moved out of step shifts the name, text and side of every class after it.
const std::array<ClassInfo, kCardValidationClassCount>& classTable() {
    static const std::array<ClassInfo, kCardValidationClassCount> table{{
        {"invalid_background", kInsideFrame, CardSide::none},
        {"valid_front_CCCD", QStringLiteral("Mặt trước CCCD hợp lệ"), CardSide::front},
        {"valid_back_CCCD", QStringLiteral("Mặt sau CCCD hợp lệ"), CardSide::back},
        {"valid_front_CMND", QStringLiteral("Mặt trước CMND hợp lệ"), CardSide::front},
        {"valid_back_CMND", QStringLiteral("Mặt sau CMND hợp lệ"), CardSide::back},
        {"invalid_hand_cover_CCCD_front", kNoGlare, CardSide::none},
        {"invalid_hand_cover_CCCD_back", kNoGlare, CardSide::none},
        {"invalid_cut_edge_CCCD_front", kInsideFrame, CardSide::none},
        {"invalid_cut_edge_CCCD_back", kInsideFrame, CardSide::none},
        {"invalid_spotlight_CCCD_front", kNoGlare, CardSide::none},
        {"invalid_spotlight_CCCD_back", kNoGlare, CardSide::none},
        {"invalid_hand_cover_CMND_front", kNoGlare, CardSide::none},
        {"invalid_hand_cover_CMND_back", kNoGlare, CardSide::none},
        {"invalid_cut_edge_CMND_front", kInsideFrame, CardSide::none},
        {"invalid_cut_edge_CMND_back", kInsideFrame, CardSide::none},
        {"invalid_spotlight_CMND_front", kNoGlare, CardSide::none},
        {"invalid_spotlight_CMND_back", kNoGlare, CardSide::none},
        {"valid_front_chip", QStringLiteral("Mặt trước CCCD găn chíp hợp lệ"), CardSide::front},
        {"valid_back_chip", QStringLiteral("Mặt sau CCCD găn chíp hợp lệ"), CardSide::back},
        {"invalid_spotlight_CHIP_front", kNoGlare, CardSide::none},
        {"invalid_spotlight_CHIP_back", kNoGlare, CardSide::none},
        {"invalid_hand_cover_CHIP_front", kNoGlare, CardSide::none},
        {"invalid_hand_cover_CHIP_back", kNoGlare, CardSide::none},
        {"invalid_cut_edge_CHIP_front", kInsideFrame, CardSide::none},
        {"invalid_cut_edge_CHIP_back", kInsideFrame, CardSide::none},
        {"valid_PASSPORT", QStringLiteral("Hộ chiếu hợp lệ"), CardSide::both},
        {"invalid_SIDE", QStringLiteral("Hãy sử dụng đúng mặt thẻ"), CardSide::none},
    }};
    return table;
}

// No range check: value must be one of the 27 enumerators, or the index runs past the array.
const ClassInfo& info(CardValidationClass value) { return classTable()[static_cast<std::size_t>(value)]; }

}  // namespace

QString CardValidationClassExt::name(CardValidationClass value) { return QString::fromLatin1(info(value).name); }
QString CardValidationClassExt::message(CardValidationClass value) { return info(value).message; }
CardSide CardValidationClassExt::side(CardValidationClass value) { return info(value).side; }

// Accepts 0 to 26, so 26 yields invalid_SIDE as well as the 26 classifier outputs; -1 or 27 yield
// nothing, and 3 yields valid_front_CMND.
std::optional<CardValidationClass> CardValidationClassExt::fromIndex(int index) {
    if (index < 0 || index >= kCardValidationClassCount) return std::nullopt;
    return static_cast<CardValidationClass>(index);
}

// For valid_back_CCCD this gives CardValidationClass.valid_back_CCCD.
QString toString(CardValidationClass value) {
    return QStringLiteral("CardValidationClass.") + CardValidationClassExt::name(value);
}

}  // namespace ekyc::sdk
