#include "utils/RemoveDiacritics.h"

namespace ekyc {

QString removeDiacritics(const QString& text) {
    // Canonical decomposition puts every mark after its base letter; đ has no decomposition.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c == QChar(0x0111)) plain += QLatin1Char('d');
        else if (c == QChar(0x0110)) plain += QLatin1Char('D');
        else plain += c;
    }
    return plain;
}

}  // namespace ekyc
