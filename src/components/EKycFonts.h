#pragma once
#include <QFont>
#include <QString>

namespace ekyc {

// The module's font families. They are requested by name (fonts dropped into assets/fonts/
// are registered on first use); where they are not installed each falls back to the Inter face
// of its weight (Inter covers Vietnamese), and to DejaVu Sans when Inter is missing too.
class EKycFonts {
public:
    static inline const QString kMedium = QStringLiteral("svn_gilroy_medium");
    static inline const QString kSemiBold = QStringLiteral("svn_gilroy_semibold");
    static inline const QString kBold = QStringLiteral("svn_gilroy_bold");
    static inline const QString kStandIn = QStringLiteral("Inter");
    static inline const QString kFallback = QStringLiteral("DejaVu Sans");

    // `pixelSize` in logical pixels; weights on the 100..900 scale (400 normal, 600 semi-bold, 700 bold).
    // A named family is never drawn lighter than its own face (medium, semi-bold or bold).
    static QFont font(const QString& family, double pixelSize, QFont::Weight weight = QFont::Normal,
                      QFont::Style style = QFont::StyleNormal);
    // The framework's default text style (size 14), used where no family is named: the system font,
    // here Inter, else DejaVu Sans.
    static QFont defaultFont(double pixelSize = 14);
};

}  // namespace ekyc
