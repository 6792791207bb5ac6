#include "components/EKycLabelInfo.h"

#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"

namespace ekyc {
namespace {

// Answers the height of its lines for the width its box will really have. Qt asks a box's layout
// for its height at the width the enclosing column offers, even when the box is narrower (a fixed
// width): a value would be measured on fewer lines than it wraps to, squeezed and cut.
class OwnWidthColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    int heightForWidth(int width) const override { return QVBoxLayout::heightForWidth(ownWidth(width)); }
    int minimumHeightForWidth(int width) const override {
        return QVBoxLayout::minimumHeightForWidth(ownWidth(width));
    }

private:
    int ownWidth(int offered) const {
        const QWidget* box = parentWidget();
        const QMargins margins = box->contentsMargins();
        return qMin(offered, box->maximumWidth() - margins.left() - margins.right());
    }
};

}  // namespace

void buildLabelInfoColumn(QWidget* box, const QString& label, const QString& value, const QColor& valueColor) {
    auto* column = new OwnWidthColumn(box);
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
