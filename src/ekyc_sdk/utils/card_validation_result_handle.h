#pragma once
#include <QString>
#include <optional>

namespace ekyc::sdk {

// Card classes: 0..25 are the card classifier's outputs in order, invalid_SIDE only comes from the side rule.
enum class CardValidationClass {
    invalid_background,
    valid_front_CCCD,
    valid_back_CCCD,
    valid_front_CMND,
    valid_back_CMND,
    invalid_hand_cover_CCCD_front,
    invalid_hand_cover_CCCD_back,
    invalid_cut_edge_CCCD_front,
    invalid_cut_edge_CCCD_back,
    invalid_spotlight_CCCD_front,
    invalid_spotlight_CCCD_back,
    invalid_hand_cover_CMND_front,
    invalid_hand_cover_CMND_back,
    invalid_cut_edge_CMND_front,
    invalid_cut_edge_CMND_back,
    invalid_spotlight_CMND_front,
    invalid_spotlight_CMND_back,
    valid_front_chip,
    valid_back_chip,
    invalid_spotlight_CHIP_front,
    invalid_spotlight_CHIP_back,
    invalid_hand_cover_CHIP_front,
    invalid_hand_cover_CHIP_back,
    invalid_cut_edge_CHIP_front,
    invalid_cut_edge_CHIP_back,
    valid_PASSPORT,
    invalid_SIDE,
};

inline constexpr int kCardValidationClassCount = 27;
inline constexpr int kCardClassifierOutputs = 26;

// For which expected card side a class counts as valid.
enum class CardSide { none, front, back, both };

struct CardValidationClassExt {
    static QString name(CardValidationClass value);      // "valid_front_CCCD"
    static QString message(CardValidationClass value);   // the text shown to the customer
    static CardSide side(CardValidationClass value);
    static std::optional<CardValidationClass> fromIndex(int index);
};

// "CardValidationClass." followed by the value name.
QString toString(CardValidationClass value);

}  // namespace ekyc::sdk
