// Reading answers into the models: types, defaults, required members, lists, the card
// readers that catch their own failures, the final answer's text form and bad bodies.
#include <gtest/gtest.h>

#include <functional>

#include "apis/models/JsonFields.h"
#include "apis/models/response/BaseResponseModel.h"
#include "apis/models/response/CaptureBackResponseModel.h"
#include "apis/models/response/CaptureFrontResponseModel.h"
#include "apis/models/response/CaptureLivenessResponseModel.h"
#include "apis/models/response/CardInfoResponseModel.h"
#include "apis/models/response/DAOResponseModel.h"
#include "apis/models/response/FinishResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel41.h"
#include "apis/models/response/ProvinceResponseModel.h"
#include "apis/models/response/SearchSpecialAccountResponseModel.h"
#include "apis/models/response/SelectAccountResponseModel.h"
#include "apis/models/response/StepOneConfirmOTPResponseModel.h"
#include "apis/models/response/StepOneResponseModel.h"
#include "apis/models/response/StepTwoUnSelectSpecialAccountResponseModal.h"

using namespace ekyc;

namespace {

// Parses the text with decodeJsonObject and then reads it into the model with fromJson. Either
// step may throw JsonReadError.
template <class M>
M read(const char* text) {
    return M::fromJson(decodeJsonObject(std::string_view(text)));
}

template <class M>
std::function<void(const char*)> reader() {
    return [](const char* text) { (void)read<M>(text); };
}

// The envelope of an answer read as model M.
template <class M>
std::function<BaseResponseModel(const char*)> envelopeOf() {
    // Converting the model to BaseResponseModel keeps only its envelope fields, so cases with
    // different models can share one set of checks.
    return [](const char* text) -> BaseResponseModel { return read<M>(text); };
}

struct FailingCase {
    const char* name;
    std::function<void(const char*)> read;
    const char* json;
};

TEST(ModelReading, AnswersThatMustFailAsAWhole) {
    // A wrong type fails the whole answer, with no conversion between text, numbers and booleans.
    // 5.0 is not an integer, an integral literal is refused for a decimal field, ids must fit 64
    // bits, and data may be neither a list nor a text. The registration and search models also
    // fail when a required member such as data, code or message is missing.
    const FailingCase cases[] = {
        {"registration without data", reader<StepOneResponseModel>(), R"({"status":"SUCCESS","code":"LEAD-01","message":""})"},
        {"registration with data null", reader<StepOneResponseModel>(),
         R"({"status":"SUCCESS","code":"LEAD-01","message":"","data":null})"},
        {"registration without code", reader<StepOneResponseModel>(), R"({"status":"SUCCESS","message":"","data":{}})"},
        {"registration showData as text", reader<StepOneResponseModel>(),
         R"({"status":"S","code":"C","message":"M","data":{"showData":"true"}})"},
        {"confirmation path as number", reader<StepOneConfirmOTPResponseModel>(), R"({"status":"SUCCESS","path":7})"},
        {"confirmation id 5.0", reader<StepOneConfirmOTPResponseModel>(), R"({"path":"/p","data":{"id":5.0}})"},
        {"confirmation id beyond 64 bits", reader<StepOneConfirmOTPResponseModel>(),
         R"({"path":"/p","data":{"id":18446744073709551615}})"},
        {"search without message", reader<SearchSpecialAccountResponseModel>(), R"({"status":"S","code":"C"})"},
        {"search requestId as number", reader<SearchSpecialAccountResponseModel>(),
         R"({"status":"S","code":"C","message":"M","requestId":12})"},
        {"search vatAmount integral", reader<SearchSpecialAccountResponseModel>(),
         R"({"status":"S","code":"C","message":"M","path":"/p","requestId":"r","data":{"vip4":[{"vatAmount":10}]}})"},
        {"search list not an array", reader<SearchSpecialAccountResponseModel>(),
         R"({"status":"S","code":"C","message":"M","path":"/p","requestId":"r","data":{"vip4":{}}})"},
        {"search element not an object", reader<SearchSpecialAccountResponseModel>(),
         R"({"status":"S","code":"C","message":"M","path":"/p","requestId":"r","data":{"vip4":["1234"]}})"},
        {"envelope code as number", reader<BaseResponseModel>(), R"({"code":200})"},
        {"unselect code as number", reader<StepTwoUnSelectSpecialAccountResponseModal>(), R"({"code":200})"},
        {"reservation code as number", reader<SelectAccountResponseModel>(), R"({"code":200})"},
        {"card answer code as number", reader<CardInfoResponseModel>(), R"({"code":200})"},
        {"province answer code as number", reader<ProvinceResponseModel>(), R"({"code":200})"},
        {"data as a list", reader<CaptureFrontResponseModel>(), R"({"data":[]})"},
        {"data as a text", reader<LeadInfoResponseModel41>(), R"({"data":"x"})"},
        {"front code as text", reader<CaptureFrontResponseModel>(), R"({"data":{"code":"1"}})"},
        {"front code 1.0", reader<CaptureFrontResponseModel>(), R"({"data":{"code":1.0}})"},
        {"front home as number", reader<CaptureFrontResponseModel>(), R"({"data":{"home":3}})"},
        {"liveness issueDate as number", reader<CaptureLivenessResponseModel>(), R"({"data":{"issueDate":20240101}})"},
        {"back type as boolean", reader<CaptureBackResponseModel>(), R"({"data":{"type":true}})"},
        {"services record isYqmEmailExist true", reader<LeadInfoResponseModel>(), R"({"data":{"isYqmEmailExist":true}})"},
        {"services record isYqmUserNamelExist text", reader<LeadInfoResponseModel>(),
         R"({"data":{"isYqmUserNamelExist":"true"}})"},
        {"services record optional flag as text", reader<LeadInfoResponseModel>(), R"({"data":{"isRegisterCard":"no"}})"},
        {"personal record isUseCurAddress null is fine but 1 is not", reader<LeadInfoResponseModel41>(),
         R"({"data":{"isUseCurAddress":1}})"},
        {"referrer id as text", reader<DAOResponseModel>(), R"({"data":{"id":"12"}})"},
        {"cards element not an object", reader<CardInfoResponseModel>(), R"({"data":{"cards":[1]}})"},
        {"cards not an array", reader<CardInfoResponseModel>(), R"({"data":{"cards":{}}})"},
        {"ward code as number deep in the tree", reader<ProvinceResponseModel>(),
         R"({"data":{"provinceInfos":[{"districtsInfos":[{"wardsInfos":[{"wardCode":101}]}]}]}})"},
        {"district not an object", reader<ProvinceResponseModel>(), R"({"data":{"provinceInfos":[{"districtsInfos":[null]}]}})"},
        {"final answer path as object", reader<FinishResponseModel>(), R"({"status":"SUCCESS","path":{}})"},
        {"final answer fee as number", reader<FinishResponseModel>(), R"({"path":"/p","data":{"fee":5000}})"},
    };
    // EXPECT_THROW also fails when a different exception type is thrown, so every case must fail
    // with JsonReadError specifically.
    for (const FailingCase& c : cases) EXPECT_THROW(c.read(c.json), JsonReadError) << c.name;
}

TEST(ModelReading, EnvelopeDefaultsAndRequiredMembers) {
    // All five envelope fields read as empty strings from an empty object.
    const BaseResponseModel empty = read<BaseResponseModel>("{}");
    for (const QString* field : {&empty.status, &empty.code, &empty.message, &empty.path, &empty.requestId})
        EXPECT_TRUE(field->isEmpty());
    // Null reads like an absent member, and an unknown member such as "extra" is ignored.
    const auto nulls = read<BaseResponseModel>(R"({"status":null,"message":null,"extra":[1,2]})");
    EXPECT_TRUE(nulls.status.isEmpty());

    const auto registration = read<StepOneResponseModel>(
        R"({"status":"SUCCESS","code":"LEAD-01","message":"Đã gửi","data":{"jwt":"t","showData":null}})");
    EXPECT_EQ(registration.message, "Đã gửi");
    EXPECT_EQ(registration.data.jwt, "t");
    // A null showData reads as false.
    EXPECT_FALSE(registration.data.showData);
    EXPECT_TRUE(read<StepOneResponseModel>(R"({"status":"","code":"","message":"","data":{"showData":true}})").data.showData);

    const auto confirmation = read<StepOneConfirmOTPResponseModel>(R"({"path":"/p"})");
    // With no data at all, id defaults to 0.
    EXPECT_EQ(confirmation.data.id, 0);
    // -9007199254740993 lies beyond -2^53 and cannot be held exactly in a double. Getting it back
    // unchanged shows that ids are read as integers.
    EXPECT_EQ(read<StepOneConfirmOTPResponseModel>(R"({"path":"/p","data":{"id":-9007199254740993}})").data.id,
              -9007199254740993LL);

    // The inner data.status is a separate field from the envelope's status.
    const auto reservation = read<SelectAccountResponseModel>(R"({"status":"SUCCESS","data":{"status":"HOLD","id":7}})");
    EXPECT_EQ(reservation.status, "SUCCESS");
    EXPECT_EQ(reservation.data.status, "HOLD");
    EXPECT_EQ(reservation.data.id, 7);
}

// "path" and "requestId" are read by nothing: absent or null, they read as "" in every answer.
TEST(ModelReading, AnswersWithoutPathOrRequestIdAreRead) {
    const struct {
        const char* name;
        std::function<BaseResponseModel(const char*)> read;
        const char* json;
    } cases[] = {
        {"final answer without either", envelopeOf<FinishResponseModel>(), R"({"status":"SUCCESS","data":{}})"},
        {"final answer with both null", envelopeOf<FinishResponseModel>(),
         R"({"status":"SUCCESS","path":null,"requestId":null})"},
        {"confirmation without either", envelopeOf<StepOneConfirmOTPResponseModel>(), R"({"status":"SUCCESS","data":{}})"},
        {"confirmation path null", envelopeOf<StepOneConfirmOTPResponseModel>(), R"({"status":"SUCCESS","path":null})"},
        {"search without either", envelopeOf<SearchSpecialAccountResponseModel>(),
         R"({"status":"SUCCESS","code":"C","message":"M"})"},
        {"search with both null", envelopeOf<SearchSpecialAccountResponseModel>(),
         R"({"status":"SUCCESS","code":"C","message":"M","path":null,"requestId":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BaseResponseModel envelope;
        // The envelope is assigned inside the EXPECT. If reading throws, it stays
        // default-constructed and the status check fails as well.
        EXPECT_NO_THROW(envelope = c.read(c.json));
        EXPECT_EQ(envelope.status, "SUCCESS");
        EXPECT_EQ(envelope.path, "");
        EXPECT_EQ(envelope.requestId, "");
    }
}

TEST(ModelReading, SpecialAccountGroupsAndDecimals) {
    // Only vip7 carries entries, while vip8 is null. 10.0 and 1e3 are both decimal literals and
    // are therefore accepted.
    const auto onlyVip7 = read<SearchSpecialAccountResponseModel>(
        R"({"status":"S","code":"C","message":"M","path":"/p","requestId":"r",)"
        R"("data":{"vip7":[{"account":"1236868","vatAmount":10.0},{"account":"9996868","vatAmount":1e3}],"vip8":null}})");
    ASSERT_EQ(onlyVip7.data.vip7.size(), 2u);
    EXPECT_EQ(onlyVip7.data.vip7[1].account, "9996868");
    EXPECT_DOUBLE_EQ(onlyVip7.data.vip7[0].vatAmount, 10.0);
    EXPECT_DOUBLE_EQ(onlyVip7.data.vip7[1].vatAmount, 1000.0);
    // The twelve other groups, including the null vip8, must all read as empty lists.
    for (const auto* group : {&onlyVip7.data.vip3, &onlyVip7.data.vip4, &onlyVip7.data.vip5, &onlyVip7.data.vip6,
                              &onlyVip7.data.vip8, &onlyVip7.data.vip9, &onlyVip7.data.vip10, &onlyVip7.data.vip11,
                              &onlyVip7.data.vip12, &onlyVip7.data.vip13, &onlyVip7.data.vip14, &onlyVip7.data.vip15})
        EXPECT_TRUE(group->empty());
    const auto noData = read<SearchSpecialAccountResponseModel>(R"({"status":"S","code":"C","message":"M","path":"/p","requestId":"r"})");
    EXPECT_TRUE(noData.data.vip7.empty());
    const auto noVat = read<SearchSpecialAccountResponseModel>(
        R"({"status":"S","code":"C","message":"M","path":"/p","requestId":"r","data":{"vip3":[{}]}})");
    // An element with no vatAmount reads it as 0.0.
    EXPECT_DOUBLE_EQ(noVat.data.vip3.at(0).vatAmount, 0.0);
}

TEST(ModelReading, CaptureAnswers) {
    // A FAIL answer still reads. Its data is absent, so code is 0 and pid is empty.
    const auto refused = read<CaptureFrontResponseModel>(R"({"status":"FAIL","message":"Ảnh mờ"})");
    EXPECT_EQ(refused.status, "FAIL");
    EXPECT_EQ(refused.message, "Ảnh mờ");
    EXPECT_EQ(refused.data.code, 0);
    EXPECT_TRUE(refused.data.pid.isEmpty());
    EXPECT_EQ(read<CaptureFrontResponseModel>(R"({"data":{"code":1,"name":"NGUYỄN VĂN AN"}})").data.code, 1);
    EXPECT_EQ(read<CaptureBackResponseModel>(R"({"data":{"type":"old_back"}})").data.type, "old_back");
    const auto liveness = read<CaptureLivenessResponseModel>(R"({"status":"SUCCESS","data":{"score":0.98,"issueLoc":"Hà Nội"}})");
    EXPECT_EQ(liveness.status, "SUCCESS");
    EXPECT_EQ(liveness.data.issueLoc, "Hà Nội");
}

TEST(ModelReading, LeadRecordDefaults) {
    struct Case {
        const char* data;
        QString secretQuestion;
        std::optional<bool> isReceiveAtHome, isRegisterCard, isRegisterCardVirtual;
    };
    // An absent or null secretQuestion reads as "SQM", isReceiveAtHome as true, and the card flags
    // as nullopt. Explicit values, even an empty string or false, are kept as given.
    const Case cases[] = {
        {"{}", "SQM", true, std::nullopt, std::nullopt},
        {R"({"secretQuestion":null,"isReceiveAtHome":null,"isRegisterCard":null})", "SQM", true, std::nullopt, std::nullopt},
        {R"({"secretQuestion":"","isReceiveAtHome":false,"isRegisterCard":true,"isRegisterCardVirtual":false})", "", false,
         true, false},
    };
    for (const Case& c : cases) {
        // The temporary string lives until the end of the full expression, so the c_str pointer
        // stays valid while read runs.
        const auto lead = read<LeadInfoResponseModel>((std::string(R"({"data":)") + c.data + "}").c_str());
        EXPECT_EQ(lead.data.secretQuestion, c.secretQuestion) << c.data;
        EXPECT_EQ(lead.data.isReceiveAtHome, c.isReceiveAtHome) << c.data;
        EXPECT_EQ(lead.data.isRegisterCard, c.isRegisterCard) << c.data;
        EXPECT_EQ(lead.data.isRegisterCardVirtual, c.isRegisterCardVirtual) << c.data;
        // The services record defaults isUseCurAddress to false, unlike the personal record below.
        EXPECT_FALSE(lead.data.isUseCurAddress) << "the services record defaults to false";
    }
    const auto personal = read<LeadInfoResponseModel41>(R"({"data":{"gender":"1","isUseCurAddress":null}})");
    EXPECT_TRUE(personal.data.isUseCurAddress) << "the personal-details record defaults to true";
    EXPECT_EQ(personal.data.id, 0);
    EXPECT_EQ(personal.data.gender, "1");
    // Here id is text, and an isYqmEmailExist given as text is accepted, whereas true as a boolean
    // fails in the table above.
    EXPECT_EQ(read<LeadInfoResponseModel>(R"({"data":{"id":"10000245","isYqmEmailExist":"false"}})").data.id, "10000245");
    // The referrer's name defaults to an empty string.
    EXPECT_EQ(read<DAOResponseModel>(R"({"data":{"id":12}})").data.name, "");
}

TEST(ModelReading, CardReadersCatchTheirOwnFailures) {
    // Four cards, each with a member of the wrong type in a different place.
    const auto cards = read<CardInfoResponseModel>(R"({"data":{"cards":[)"
        R"({"cardType":"VISA","title":7,"urlImg":"visa.png"},)"
        R"({"cardType":"NAPAS","descriptionNew":[{"title":"Ưu đãi","content":["a",2]},{"content":["x","y"],"title":"Phí"}],)"
        R"("description":["text",3,null,{"k":[1]}]},)"
        R"({"descriptionNew":"not a list","cardType":"LATE"},)"
        R"({"cardType":"OK","descriptionNew":[{"content":["a"],"title":5}]})"
        R"(]}})");
    // A failing member never drops its card, so all four cards are kept.
    ASSERT_EQ(cards.data.lstCard.size(), 4u);
    const EKycCard& badTitle = cards.data.lstCard[0];
    // Members are read in the model's order. A title of 7 stops the reading, so urlImg, which
    // comes after it, keeps its default.
    EXPECT_EQ(badTitle.cardType, "VISA") << "read before the bad member";
    EXPECT_TRUE(badTitle.title.isEmpty());
    EXPECT_TRUE(badTitle.urlImg.isEmpty()) << "members after the failure keep their defaults";

    const EKycCard& napas = cards.data.lstCard[1];
    ASSERT_EQ(napas.descriptionNew.size(), 2u);
    // A single failing member empties the whole block, title and lines alike, wherever the failing
    // member sits in the JSON.
    EXPECT_TRUE(napas.descriptionNew[0].content.isEmpty()) << "a number among the lines empties the block";
    EXPECT_TRUE(napas.descriptionNew[0].title.isEmpty());
    EXPECT_EQ(napas.descriptionNew[1].content, (QStringList{"x", "y"}));
    EXPECT_EQ(napas.descriptionNew[1].title, "Phí");
    // description keeps its elements as raw JSON values of any type, null and objects included.
    ASSERT_EQ(napas.description.size(), 4u);
    EXPECT_EQ(napas.description[0], "text");
    EXPECT_EQ(napas.description[1], 3);
    EXPECT_TRUE(napas.description[2].is_null());
    EXPECT_TRUE(napas.description[3].is_object());

    // The JSON puts cardType after descriptionNew, yet the order that counts is the model's.
    // descriptionNew is read first, fails, and leaves cardType empty.
    EXPECT_TRUE(cards.data.lstCard[2].cardType.isEmpty()) << "descriptionNew comes first and failed";
    EXPECT_TRUE(cards.data.lstCard[3].descriptionNew.at(0).content.isEmpty()) << "a bad title also empties the lines";
    // A failure inside a block stays in that block, so cardType is still read.
    EXPECT_EQ(cards.data.lstCard[3].cardType, "OK");
}

TEST(ModelReading, ProvinceTreeKeepsOrderAndDefaultsItsLists) {
    // An answer with no data reads as an empty province list.
    EXPECT_TRUE(read<ProvinceResponseModel>(R"({"status":"SUCCESS"})").data.provinceInfos.empty());
    const auto tree = read<ProvinceResponseModel>(
        R"({"data":{"provinceInfos":[)"
        R"({"provinceName":"Thành phố Hà Nội","provinceCode":"01","districtsInfos":[)"
        R"({"districtName":"Quận Ba Đình","districtCode":"001","wardsInfos":[{"wardName":"Phường Phúc Xá","wardCode":"00001"},{"wardName":"Phường Trúc Bạch"}],)"
        R"("branchInfos":[{"branchName":"Chi nhánh Ba Đình","branchCode":"KV0101"}]},{"districtName":"Quận Hoàn Kiếm"}]},)"
        R"({"provinceName":"Tỉnh Khánh Hòa","branchInfos":null}]}})");
    ASSERT_EQ(tree.data.provinceInfos.size(), 2u);
    const ProvinceInfos& hanoi = tree.data.provinceInfos[0];
    ASSERT_EQ(hanoi.districtsInfos.size(), 2u);
    EXPECT_EQ(hanoi.districtsInfos[0].wardsInfos[1].wardName, "Phường Trúc Bạch");
    EXPECT_EQ(hanoi.districtsInfos[0].branchInfos[0].branchCode, "KV0101");
    // A district without wardsInfos gets an empty list, and a null branchInfos reads as empty too.
    EXPECT_TRUE(hanoi.districtsInfos[1].wardsInfos.empty());
    EXPECT_TRUE(hanoi.branchInfos.empty());
    EXPECT_TRUE(tree.data.provinceInfos[1].districtsInfos.empty());
}

TEST(ModelReading, FinalAnswerTextFormEncodesThePayloadTwice) {
    // With data null, all 21 members of the payload still appear in the text form as empty
    // strings.
    const auto bare = read<FinishResponseModel>(R"({"data":null,"requestId":"r-1","path":"/p","status":"SUCCESS"})");
    const char* const members[] = {"code", "message", "status", "cif", "accountNumber", "debitCardNumber", "vekUserName",
                                   "vekReason", "fee", "registerFATCAStatus", "updateCifStatus", "vekStatus", "van",
                                   "holdStatus", "timeOfHolding", "accountNumberTransactionId", "sessionId", "fullName",
                                   "cardName", "addressBranch", "addressReceiveCard"};
    std::string inner = "{";
    // The payload is itself JSON encoded as a JSON string, so every quote inside it appears as \".
    // The comma is added once the opening brace is no longer alone.
    for (const char* m : members) inner += std::string(inner.size() > 1 ? "," : "") + "\\\"" + m + "\\\":\\\"\\\"";
    inner += "}";
    // The outer keys come out in a fixed order, status, code, message, path, requestId and data,
    // whatever the input's order.
    EXPECT_EQ(bare.toJsonString().toStdString(),
              R"({"status":"SUCCESS","code":"","message":"","path":"/p","requestId":"r-1","data":")" + inner + "\"}");

    const auto opened = read<FinishResponseModel>(
        R"({"data":{"fullName":"Trần Thị Bích","accountNumber":"1236868"},"path":"//x","code":"00","status":"SUCCESS"})");
    const QString text = opened.toJsonString();
    EXPECT_TRUE(text.startsWith(R"({"status":"SUCCESS","code":"00","message":"","path":"//x","requestId":"","data":")"));
    EXPECT_TRUE(text.contains(R"(\"fullName\":\"Trần Thị Bích\")")) << text.toStdString();
    // The payload's own text form keeps the table order: cif, then accountNumber, then
    // debitCardNumber.
    EXPECT_NE(opened.data.toJsonString().toStdString().find(R"("cif":"","accountNumber":"1236868","debitCardNumber")"),
              std::string::npos);
    // Parsing twice, first the outer text and then the data string, gives back the values.
    const auto outer = nlohmann::ordered_json::parse(text.toStdString());
    EXPECT_TRUE(outer["data"].is_string());
    EXPECT_EQ(nlohmann::json::parse(outer["data"].get<std::string>())["fullName"], "Trần Thị Bích");
}

TEST(ModelReading, MirrorMapsKeepTheTableOrder) {
    const auto lead = read<LeadInfoResponseModel>(R"({"data":{"uses":"SALARY","id":"7"},"status":"SUCCESS"})");
    const OrderedJson mirror = lead.toJson();
    // The mirror follows the table order, so status comes first even though data came first in the
    // input.
    EXPECT_EQ(mirror.begin().key(), "status");
    // The data map lists all 70 table members, unset ones included. isRegisterCard is nullopt and
    // shows as null; isReceiveAtHome shows its default, true.
    EXPECT_EQ(mirror["data"].size(), 70u);
    EXPECT_EQ(mirror["data"].begin().key(), "id");
    EXPECT_TRUE(mirror["data"]["isRegisterCard"].is_null());
    EXPECT_EQ(mirror["data"]["isReceiveAtHome"], true);
    // The mirror reads back through fromJson to the same value.
    EXPECT_EQ(LeadInfoResponseModel::fromJson(Json::parse(mirror.dump())).data.uses, "SALARY");
    EXPECT_EQ(read<LeadInfoResponseModel41>("{}").toJson()["data"].size(), 35u);
    EXPECT_EQ(read<CaptureFrontResponseModel>("{}").toJson()["data"].size(), 23u);
}

TEST(ModelReading, BodiesThatAreNotAJsonObjectGiveClearErrors) {
    // 200 nested arrays at the top level, and 101 levels of objects counting the outer one. Both
    // must be refused for depth.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string deepInObject = R"({"data":)" + std::string(100, '{') + std::string(100, '}') + "}";
    // The cases cover an empty body, a truncated one, a top-level array and a top-level string, an
    // invalid UTF-8 byte, a lone surrogate escape, a number beyond double range, HTML, and the two
    // deep nestings.
    const std::string cases[] = {"",
                                 R"({"status":"SUCC)",
                                 "[1,2]",
                                 "\"text\"",
                                 "{\"status\":\"\xff\"}",
                                 "{\"status\":\"\\ud800\"}",
                                 R"({"n":1e400})",
                                 "<html></html>",
                                 deep,
                                 deepInObject};
    for (const std::string& body : cases) {
        try {
            (void)decodeJsonObject(body);
            ADD_FAILURE() << "accepted: " << body.substr(0, 40);
        } catch (const JsonReadError& e) {
            // The message must say more than a few words.
            EXPECT_GT(std::string(e.what()).size(), 10u);
        }
    }
    // Brackets inside a string do not count as nesting, and four levels of arrays are accepted.
    EXPECT_NO_THROW(decodeJsonObject(R"({"a":[[[[1]]]],"s":"[[[{{{"})"));
}

TEST(ModelReading, AnErrorAboutABrokenAnswerQuotesNoneOfIt) {
    // The first body is cut off inside a string, and the second holds an invalid \q escape. The
    // third adds 1 MiB after the cut to check that the length of the message stays bounded.
    const std::string cut = R"({"data":{"fullName":"Nguyễn Văn An","phone":"0912345678)";
    const std::string badEscape = R"({"data":{"fullName":"Nguyễn Văn An\q"}})";
    for (const std::string& body : {cut, badEscape, cut + std::string(1 << 20, 'x')}) {
        try {
            (void)decodeJsonObject(body);
            ADD_FAILURE() << "accepted";
        } catch (const JsonReadError& e) {
            const std::string what = e.what();
            // The message stays under 300 characters, quotes none of the body, and still gives the
            // position as a line and column.
            EXPECT_LT(what.size(), 300u) << what.substr(0, 300);
            for (const char* part : {"Nguyễn", "0912345678", "xxxx"}) EXPECT_EQ(what.find(part), std::string::npos) << what;
            EXPECT_NE(what.find("parse error at line 1, column"), std::string::npos) << what;
        }
    }
}

}  // namespace
