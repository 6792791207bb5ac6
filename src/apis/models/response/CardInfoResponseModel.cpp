/*
 * Maps the card catalogue answer to and from JSON by nesting four tables: description blocks
 * inside cards, cards inside the data block under "cards", and that block inside the envelope.
 * Cards and blocks have hand-written fromJson methods that catch read errors there rather than
 * passing them up. The data block and the answer use the macro-built methods.
 */
#include "apis/models/response/CardInfoResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<DescriptionNew>& descriptionNewFields() {
    using F = json_fields::Fields<DescriptionNew>;
    static const json_fields::FieldTable<DescriptionNew> table = {
        F::textList("content", &DescriptionNew::content),
        F::text("title", &DescriptionNew::title),
    };
    return table;
}

const json_fields::FieldTable<EKycCard>& cardFields() {
    using F = json_fields::Fields<EKycCard>;
    // Entries are read in this order, so when one fails every entry below it keeps its default.
    // For example, a bad "title" leaves descriptionNew and cardType filled and subTitle through
    // instructionLink empty. "description" keeps raw JSON values as they came.
    static const json_fields::FieldTable<EKycCard> table = {
        F::list("descriptionNew", &EKycCard::descriptionNew),
        F::text("cardType", &EKycCard::cardType),
        F::text("title", &EKycCard::title),
        F::text("subTitle", &EKycCard::subTitle),
        F::text("urlImg", &EKycCard::urlImg),
        F::anyList("description", &EKycCard::description),
        F::text("subTitleNewCard", &EKycCard::subTitleNewCard),
        F::text("descriptionInfoCard", &EKycCard::descriptionInfoCard),
        F::text("subTitleInfoCard", &EKycCard::subTitleInfoCard),
        F::text("instructionLink", &EKycCard::instructionLink),
    };
    return table;
}

const json_fields::FieldTable<CardInfoResponseModel::Data>& dataFields() {
    using D = CardInfoResponseModel::Data;
    using F = json_fields::Fields<D>;
    static const json_fields::FieldTable<D> table = {F::list("cards", &D::lstCard)};
    return table;
}

const json_fields::FieldTable<CardInfoResponseModel>& modelFields() {
    static const auto table = envelopeWithData<CardInfoResponseModel>();
    return table;
}
}  // namespace

DescriptionNew DescriptionNew::fromJson(const Json& map) {
    DescriptionNew block;
    try {
        // If a member fails after content was filled, the reset below discards that content too,
        // so a block is either read without error or left empty.
        json_fields::readFields(block, map, descriptionNewFields(), "DescriptionNew");
    } catch (const JsonReadError&) {
        // A bad block is shown without lines rather than losing the whole card list.
        block = DescriptionNew{};
    }
    return block;
}

OrderedJson DescriptionNew::toJson() const { return json_fields::writeObject(*this, descriptionNewFields()); }

EKycCard EKycCard::fromJson(const Json& map) {
    EKycCard card;
    try {
        json_fields::readFields(card, map, cardFields(), "EKycCard");
    } catch (const JsonReadError&) {
        // The card stays listed with what was read before the bad member; the rest keep defaults.
    }
    return card;
}

OrderedJson EKycCard::toJson() const { return json_fields::writeObject(*this, cardFields()); }

EKYC_JSON_TABLE_METHODS(CardInfoResponseModel::Data, "CardInfoResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(CardInfoResponseModel, "CardInfoResponseModel", modelFields)

}  // namespace ekyc
