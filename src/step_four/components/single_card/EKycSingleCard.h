#pragma once
#include <QUrl>
#include <QWidget>
#include <vector>

#include "step_four/components/multiple_cards/EKycCardModel.h"

namespace ekyc {

// The one debit-card offer, without a choice: its picture centred, its name, and the description of
// the first offer of `cards` in a dashed frame.
class EKycSingleCard : public QWidget {
    Q_OBJECT
public:
    EKycSingleCard(const QString& title, const QUrl& imageUrl, const std::vector<EKycCardModel>& cards,
                   QWidget* parent = nullptr);
};

}  // namespace ekyc
