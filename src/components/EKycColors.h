#pragma once
#include <QColor>

namespace ekyc::colors {

// The flow's fixed palette (ARGB); the brand colour comes from AppConfig::getColor().
inline constexpr QRgb kMediumText = 0xFF6D767E;
inline constexpr QRgb kLabel = 0xFFA7ADB2;         // info labels, inactive connectors, hints
inline constexpr QRgb kValue = 0xFF2B343D;         // review values, dropdown and field texts
inline constexpr QRgb kInactiveStep = 0xFFD0D0D0;
inline constexpr QRgb kButtonBorder = 0xFFC4C4C4;  // also the secondary button's label
inline constexpr QRgb kDisabledButton = 0x4CC4C4C4;
inline constexpr QRgb kSecondaryButton = 0xCCFFFFFF;
inline constexpr QRgb kSpinner = 0xFF939393;
inline constexpr QRgb kFieldFill = 0xFFE7E6E6;     // dropdown and text-field fill
inline constexpr QRgb kDash = 0xFFDFE2E3;
inline constexpr QRgb kError = 0xFFE10700;

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }

}  // namespace ekyc::colors
