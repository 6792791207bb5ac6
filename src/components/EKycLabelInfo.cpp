#include "components/EKycLabelInfo.h"

#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"

namespace ekyc {

void buildLabelInfoColumn(QWidget* box, const QString& label, const QString& value, const QColor& valueColor) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QFont font = EKycFonts::font(EKycFonts::kMedium, 14);
    auto* labelText = new EKycText(label, font, colors::color(colors::kLabel), Qt::AlignLeft, box);
    labelText->setObjectName(QStringLiteral("label"));
    auto* valueText = new EKycText(value, font, valueColor, Qt::AlignLeft, box);
    valueText->setObjectName(QStringLiteral("value"));
    column->addWidget(labelText);
    column->addWidget(valueText);
}

EKycLabelInfo::EKycLabelInfo(const QString& label, const QString& value, const QColor& valueColor, QWidget* parent)
    : QWidget(parent) {
    buildLabelInfoColumn(this, label, value, valueColor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

}  // namespace ekyc
