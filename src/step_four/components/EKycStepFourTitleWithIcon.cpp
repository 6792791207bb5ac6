/*
 * Lays out an icon, a gap of 8 and the title in one row, plus a remark when one is given. The four
 * subclasses only choose the icon file and its box and forward the rest. Every part is centred
 * vertically, so a wrapped title stays level with its icon.
 */
#include "step_four/components/EKycStepFourTitleWithIcon.h"

#include <QHBoxLayout>

#include "components/EKycMediumText.h"
#include "platform/AssetImage.h"

namespace ekyc {

EKycStepFourTitleWithIcon::EKycStepFourTitleWithIcon(const QString& icon, QSize iconBox, const QString& title,
                                                     const QString& remark, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The image is drawn in `iconBox`. A height of -1, as the subclasses below pass, is left for
    // `AssetImage` to settle.
    auto* image = new AssetImage(icon, iconBox);
    image->setObjectName(QStringLiteral("icon"));
    row->addWidget(image, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    auto* titleText = new EKycMediumText(title);
    titleText->setObjectName(QStringLiteral("title"));
    if (remark.isEmpty()) {
        // The title takes the row, so it wraps only where the row ends.
        row->addWidget(titleText, 1, Qt::AlignVCenter);
        return;
    }
    // With a remark, title and remark keep their natural widths and sit side by side. The stretch
    // after them takes the free space, so the remark follows the title directly.
    row->addWidget(titleText, 0, Qt::AlignVCenter);
    auto* remarkText = new EKycMediumText(remark);
    remarkText->setObjectName(QStringLiteral("remark"));
    row->addWidget(remarkText, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

// The pointer icon alone has a fixed 14 x 10 box, and it never has a remark.
EKycStepFourTitleWithPointer::EKycStepFourTitleWithPointer(const QString& title, QWidget* parent)
    : EKycStepFourTitleWithIcon(QStringLiteral("assets/images/ic_point.png"), QSize(14, 10), title, {}, parent) {}

// The other icons are 16 wide, their height from the picture.
EKycStepFourTitleWithHouse::EKycStepFourTitleWithHouse(const QString& title, const QString& remark, QWidget* parent)
    : EKycStepFourTitleWithIcon(QStringLiteral("assets/images/ic_home.png"), QSize(16, -1), title, remark, parent) {}

EKycStepFourTitleWithPerson::EKycStepFourTitleWithPerson(const QString& title, QWidget* parent)
    : EKycStepFourTitleWithIcon(QStringLiteral("assets/images/ic_person.png"), QSize(16, -1), title, {}, parent) {}

EKycStepFourTitleWithCard::EKycStepFourTitleWithCard(const QString& title, QWidget* parent)
    : EKycStepFourTitleWithIcon(QStringLiteral("assets/images/ic_credit_card.png"), QSize(16, -1), title, {}, parent) {}

}  // namespace ekyc
