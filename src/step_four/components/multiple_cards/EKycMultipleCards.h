#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "step_four/components/multiple_cards/EKycCardModel.h"

namespace ekyc {

class EKycCardOfferRow;

// The debit-card offers as a radio list, each with its picture and description in a dashed frame.
// A tap anywhere on an offer moves the radio to it at once, then reports the offer and its index.
class EKycMultipleCards : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const EKycCardModel&, int index)>;

    // `baseUrl` is the back end's address, the prefix of the pictures' addresses.
    EKycMultipleCards(std::vector<EKycCardModel> cards, QString baseUrl, OnChanged onChanged, QWidget* parent = nullptr);

    const std::vector<EKycCardModel>& cards() const { return cards_; }
    // The offer whose radio is on; -1 for none.
    int selectedIndex() const { return selectedIndex_; }
    // Puts the radio on the first offer of type `cardType` (none when no offer has it).
    void selectCardType(const QString& cardType);
    // The tappable column of each offer, in order.
    const std::vector<EKycCardOfferRow*>& rows() const { return rows_; }

private:
    void select(int index);

    std::vector<EKycCardModel> cards_;
    OnChanged onChanged_;
    std::vector<EKycCardOfferRow*> rows_;
    int selectedIndex_ = -1;
};

// One offer of the list: its radio and name, then its framed picture and description.
class EKycCardOfferRow : public QWidget {
    Q_OBJECT
public:
    EKycCardOfferRow(const EKycCardModel& card, const QString& baseUrl, std::function<void()> onTap,
                     QWidget* parent = nullptr);

    bool isChecked() const { return checked_; }
    void setChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Radio;
    Radio* radio_;
    bool checked_ = false;
    bool pressed_ = false;
    std::function<void()> onTap_;
};

}  // namespace ekyc
