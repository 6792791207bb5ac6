#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// One description block of a card offer. Reading never fails: a bad block has no lines.
struct DescriptionNew {
    QStringList content;
    QString title;

    static DescriptionNew fromJson(const Json& map);
    OrderedJson toJson() const;
};

// One card offer. Reading never fails: members after a bad one keep their defaults.
struct EKycCard {
    std::vector<DescriptionNew> descriptionNew;
    QString cardType;
    QString title;
    QString subTitle;
    QString urlImg;
    std::vector<Json> description;
    QString subTitleNewCard;
    QString descriptionInfoCard;
    QString subTitleInfoCard;
    QString instructionLink;

    static EKycCard fromJson(const Json& map);
    OrderedJson toJson() const;
};

// Answer of the card catalogue.
struct CardInfoResponseModel : BaseResponseModel {
    struct Data {
        std::vector<EKycCard> lstCard;  // member "cards"

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static CardInfoResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
