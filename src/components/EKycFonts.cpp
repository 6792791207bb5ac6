#include "components/EKycFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include "platform/Assets.h"

namespace ekyc {
namespace {

// Registers any font files shipped under assets/fonts/ once, so the named families resolve to them.
void registerBundledFonts() {
    static const bool done = [] {
        const QDir dir(Assets::path(QStringLiteral("fonts")));
        for (const QString& file : dir.entryList({"*.ttf", "*.otf"}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(file));
        return true;
    }();
    (void)done;
}

// The weight of each named family's own face.
QFont::Weight faceWeight(const QString& family) {
    struct Face {
        const QString& family;
        QFont::Weight weight;
    };
    static const Face faces[] = {{EKycFonts::kMedium, QFont::Medium},
                                 {EKycFonts::kSemiBold, QFont::DemiBold},
                                 {EKycFonts::kBold, QFont::Bold}};
    for (const Face& face : faces)
        if (face.family == family) return face.weight;
    return QFont::Normal;
}

}  // namespace

QFont EKycFonts::font(const QString& family, double pixelSize, QFont::Weight weight, QFont::Style style) {
    registerBundledFonts();
    QFont f;
    f.setFamilies({family, kStandIn, kFallback});
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(qMax(weight, faceWeight(family)));
    f.setStyle(style);
    return f;
}

QFont EKycFonts::defaultFont(double pixelSize) {
    QFont f;
    // The phone's system font stands in as Inter, like the named families, so texts without a
    // family do not switch typeface beside them.
    f.setFamilies({kStandIn, kFallback});
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    return f;
}

}  // namespace ekyc
