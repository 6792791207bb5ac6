/*
 * Shows a single offer with no choice to make: the given picture centred at its fixed width, the
 * title with 16 on each side, and below them a dashed frame holding the description blocks of the
 * first model.
 */
#include "step_four/components/single_card/EKycSingleCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "components/EKycMediumText.h"
#include "step_four/components/multiple_cards/EKycCardOffer.h"

namespace ekyc {

EKycSingleCard::EKycSingleCard(const QString& title, const QUrl& imageUrl, const std::vector<EKycCardModel>& cards,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("EKycSingleCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* picture = new EKycCardPicture(imageUrl);
    picture->setObjectName(QStringLiteral("cardPicture"));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* name = new EKycMediumText(title);
    name->setObjectName(QStringLiteral("cardName"));
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(16, 0, 16, 0);
    nameRow->addWidget(name);
    column->addLayout(nameRow);
    column->addSpacing(16);

    auto* frame = new EKycCardFrame;
    // With no models the frame is still added, showing only its empty grey box.
    if (!cards.empty()) frame->layout()->addWidget(new EKycCardDescription(cards.front().card.descriptionNew));
    auto* framed = new QHBoxLayout;
    framed->setContentsMargins(16, 0, 16, 0);
    framed->addWidget(frame);
    column->addLayout(framed);
}

}  // namespace ekyc
