// Request bodies: every member present, in the wire order, texts as UTF-8, flags as JSON.
#include <gtest/gtest.h>

#include "apis/models/request/FourPointOneRequestModel.h"
#include "apis/models/request/FourPointTwoRequestModel.h"
#include "apis/models/request/SearchSpecialAccountRequestModel.h"
#include "apis/models/request/SelectSpecialAccountRequestModel.h"
#include "apis/models/request/StepFourOTPConfirmRequestModel.h"
#include "apis/models/request/StepOneConfirmOTPRequestModel.h"
#include "apis/models/request/StepOneRequestModel.h"

using namespace ekyc;

TEST(RequestModels, SmallBodiesAreExact) {
    struct Case {
        QString actual;
        const char* expected;
    };
    const Case cases[] = {
        {StepOneRequestModel{"0901234567", "012345678901", "MOBILE_YQM/ios", "KORVEL"}.toJson(),
         R"({"phone":"0901234567","pid":"012345678901","channel":"MOBILE_YQM/ios","partnerCode":"KORVEL"})"},
        {StepOneConfirmOTPRequestModel{"0901234567", "012345678901", "MOBILE_YQM/android", "abc", "123456", ""}.toJson(),
         R"({"phone":"0901234567","pid":"012345678901","channel":"MOBILE_YQM/android","sessionToConfirmed":"abc","otp":"123456","partnerCode":""})"},
        {SearchSpecialAccountRequestModel{"10-12", "6868", false}.toJson(), R"({"range":"10-12","suffix":"6868","isPhone":false})"},
        {SelectSpecialAccountRequestModel{"0901234567", true}.toJson(), R"({"accountNumber":"0901234567","isPhone":true})"},
        {StepFourOTPConfirmRequestModel{"s", "000111"}.toJson(), R"({"sessionToConfirmed":"s","otp":"000111"})"},
        {StepOneRequestModel{"a\"b\\c", "tab\there", "line\nnext", "\x01"}.toJson(),
         R"({"phone":"a\"b\\c","pid":"tab\there","channel":"line\nnext","partnerCode":"\u0001"})"},
    };
    // toStdString converts to UTF-8, so each body is compared byte for byte against the raw
    // literal.
    for (const Case& c : cases) EXPECT_EQ(c.actual.toStdString(), c.expected);
}

TEST(RequestModels, PersonalDetailsInDeclarationOrderWithVietnameseAsIs) {
    FourPointOneRequestModel model;
    model.gender = "1";
    model.residentialWard = "Phường Hàng Bạc";
    model.isUseCurAddress = true;
    model.uses = "SALARY";
    EXPECT_EQ(model.toJson().toStdString(),
              R"({"gender":"1","isUSCitizen":false,"residentialProvince":"","residentialProvinceCode":"",)"
              R"("residentialDistrict":"","residentialDistrictCode":"","residentialWard":"Phường Hàng Bạc",)"
              R"("residentialWardCode":"","residentialAddress":"","isUseCurAddress":true,"currentProvince":"",)"
              R"("currentDistrict":"","currentWard":"","currentProvinceCode":"","currentDistrictCode":"",)"
              R"("currentWardCode":"","currentAddress":"","uses":"SALARY"})");
}

TEST(RequestModels, ServicesWriteUnchosenFlagsAsNullAndTheSecretQuestionBeforeTheBranch) {
    // A default model with three members set, so the rest show exactly what the defaults write.
    FourPointTwoRequestModel model;
    model.isRegisterCard = false;
    model.secretQuestion = "SQM";
    model.userNameRegisterZuv = "an.nguyen";
    // isRegisterCard, set to false, is written as false, while isReceiveAtHome and
    // isRegisterCardVirtual, left unset, must be written as null; secretQuestion and
    // userNameRegisterZuv are expected between receiveCardBranchCode and receiveCardBranchAddress,
    // not at the end.
    EXPECT_EQ(model.toJson().toStdString(),
              R"({"answerQuestion":"","cardRegister":"","daoCode":"","email":"","emailRegisterZuv":"",)"
              R"("isReceiveAtHome":null,"isRegisterCard":false,"isRegisterCardVirtual":null,"receiveAtHomeDetail":"",)"
              R"("receiveAtHomeDistrict":"","receiveAtHomeDistrictCode":"","receiveAtHomeProvince":"",)"
              R"("receiveAtHomeProvinceCode":"","receiveAtHomeWards":"","receiveAtHomeWardsCode":"",)"
              R"("receiveCardBranchCode":"","secretQuestion":"SQM","userNameRegisterZuv":"an.nguyen",)"
              R"("receiveCardBranchAddress":"","receiveCardBranchProvince":"","receiveCardBranchProvinceCode":"",)"
              R"("receiveCardBranchDistrict":"","receiveCardBranchDistrictCode":"","receiveCardBranchName":""})");
}
