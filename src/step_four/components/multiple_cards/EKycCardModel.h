#pragma once
#include <QString>
#include <vector>

#include "apis/models/JsonFields.h"
#include "apis/models/response/CardInfoResponseModel.h"

namespace ekyc {

// One debit-card offer as the services screen hands it to the card pickers.
struct EKycCardModel {
    int index = 0;                       // position in the back end's list
    QString cardName;                    // the offer's title
    std::vector<Json> cardDescription;   // its short description lines, as sent
    QString cardImage;                   // the file name of its picture
    QString cardType;                    // the code stored as the request's cardRegister
    EKycCard card;                       // the offer itself, for its description blocks

    // The records of `cards`, in their order.
    static std::vector<EKycCardModel> fromCards(const std::vector<EKycCard>& cards) {
        std::vector<EKycCardModel> models;
        models.reserve(cards.size());
        for (const EKycCard& card : cards)
            models.push_back({int(models.size()), card.title, card.description, card.urlImg, card.cardType, card});
        return models;
    }

    OrderedJson toJson() const {
        OrderedJson description = OrderedJson::array();
        for (const Json& line : cardDescription) description.push_back(OrderedJson::parse(line.dump()));
        return {{"index", index},
                {"cardName", cardName.toStdString()},
                {"cardDescription", std::move(description)},
                {"cardImage", cardImage.toStdString()},
                {"cardType", cardType.toStdString()}};
    }
};

}  // namespace ekyc
