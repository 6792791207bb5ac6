/*
 * Shows the card offers as a radio list. The list builds one EKycCardOfferRow per model, in order,
 * and keeps the rows beside the models, so rows_[i] shows cards_[i]. A row turns a left-button
 * press and release inside it into its tap callback. The list's callback first moves every radio
 * through select(), then reports the tapped model to onChanged_. selectCardType() moves the radio
 * without reporting anything.
 */
#include "step_four/components/multiple_cards/EKycMultipleCards.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "components/EKycMediumText.h"
#include "platform/ImageAssets.h"
#include "step_four/components/multiple_cards/EKycCardOffer.h"

namespace ekyc {

// The 14 x 14 radio image of an offer.
class EKycCardOfferRow::Radio : public QWidget {
public:
    Radio() { setFixedSize(14, 14); }
    void setChecked(bool checked) {
        // Skips the repaint when the state does not change.
        if (checked == checked_) return;
        checked_ = checked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QString name = checked_ ? QStringLiteral("assets/images/ic_radio_active.png")
                                      : QStringLiteral("assets/images/ic_radio.png");
        // Loaded at the widget's size and device pixel ratio, so the image stays sharp on
        // high-density screens; nothing is drawn when the asset is missing.
        const QPixmap image = ImageAssets::pixmap(name, size(), devicePixelRatioF());
        if (!image.isNull()) QPainter(this).drawPixmap(rect(), image);
    }

private:
    bool checked_ = false;
};

EKycCardOfferRow::EKycCardOfferRow(const EKycCardModel& card, const QString& baseUrl, std::function<void()> onTap,
                                   QWidget* parent)
    : QWidget(parent), radio_(new Radio), onTap_(std::move(onTap)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(16, 0, 16, 0);
    head->setSpacing(0);
    head->addWidget(radio_, 0, Qt::AlignVCenter);
    head->addSpacing(8);
    auto* name = new EKycMediumText(card.cardName);
    name->setObjectName(QStringLiteral("cardName"));
    head->addWidget(name, 1, Qt::AlignVCenter);
    column->addLayout(head);
    column->addSpacing(16);

    auto* frame = new EKycCardFrame;
    auto* picture = new EKycCardPicture(cardImageUrl(baseUrl, card.cardImage));
    picture->setObjectName(QStringLiteral("cardPicture"));
    frame->layout()->addWidget(picture);
    frame->layout()->setAlignment(picture, Qt::AlignHCenter);
    // The frame's constructor gave it a QVBoxLayout, so the cast holds. The 32 separates the
    // picture from the description.
    static_cast<QVBoxLayout*>(frame->layout())->addSpacing(32);
    frame->layout()->addWidget(new EKycCardDescription(card.card.descriptionNew));
    auto* framed = new QHBoxLayout;
    framed->setContentsMargins(16, 0, 16, 0);
    framed->addWidget(frame);
    column->addLayout(framed);
    column->addSpacing(16);
}

void EKycCardOfferRow::setChecked(bool checked) {
    checked_ = checked;
    radio_->setChecked(checked);
}

void EKycCardOfferRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
}

void EKycCardOfferRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left-button press on this row, and only if it is inside the
    // row: dragging off before letting go cancels the tap.
    if (!pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

EKycMultipleCards::EKycMultipleCards(std::vector<EKycCardModel> cards, QString baseUrl, OnChanged onChanged,
                                     QWidget* parent)
    : QWidget(parent), cards_(std::move(cards)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("EKycMultipleCards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const EKycCardModel& card : cards_) {
        const int index = card.index;
        auto* offer = new EKycCardOfferRow(card, baseUrl, [this, index] {
            select(index);
            // The tapped model is looked up by its index field, and only the first model with that
            // index is reported.
            for (const EKycCardModel& tapped : cards_)
                if (tapped.index == index && onChanged_) return onChanged_(tapped, index);
        });
        offer->setObjectName(QStringLiteral("offer%1").arg(index));
        rows_.push_back(offer);
        column->addWidget(offer);
    }
}

void EKycMultipleCards::selectCardType(const QString& cardType) {
    // found is a position, while select() compares the models' index fields. The two agree for
    // lists made by fromCards, where index 0 is position 0. No match leaves -1, which for such
    // lists clears every radio.
    int found = -1;
    for (size_t i = 0; i < cards_.size() && found < 0; ++i)
        if (cards_[i].cardType == cardType) found = int(i);
    select(found);
}

void EKycMultipleCards::select(int index) {
    selectedIndex_ = index;
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->setChecked(cards_[i].index == index);
}

}  // namespace ekyc
