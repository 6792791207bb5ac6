/*
 * Serves step four: reading back and saving a lead's personal details and its services, plus the
 * catalog lookups the step uses (cards, referrer, provinces). personalDetails lays the saved
 * personal JSON over the identity's own values, and leadForServices reuses its result and adds the
 * saved services. Each submit method reads the whole body with BodyReader before checking values
 * against the catalog. It then replaces the lead's stored JSON and records the step through touch.
 */
#include "StepFour.h"

#include <algorithm>
#include <cctype>

#include "Text.h"
#include "Values.h"

namespace backend {
namespace {

// A place is valid only when the catalog knows the province, district and ward codes together as
// one place.
bool validPlace(const Catalog& catalog, const std::string& p, const std::string& d, const std::string& w) {
    return catalog.place(p, d, w).has_value();
}

}  // namespace

Reply StepFour::leadForPersonalDetails(const Call& call, Lead& lead) const {
    return envelope(call, true, "00", "Thành công", personalDetails(lead));
}

Json StepFour::personalDetails(const Lead& lead) const {
    const Identity& id = lead.identity;
    // Until personal details are saved, personal is an empty object, so every field falls back to
    // the identity.
    const Json personal = lead.personal.value_or(Json::object());
    auto value = [&](const char* name, const std::string& fallback) {
        // A saved member wins whenever it is present, even when empty. For example, a saved gender
        // "1" replaces the identity's gender.
        return personal.contains(name) ? personal[name].get<std::string>() : fallback;
    };
    const Place& home = id.residence;
    // isEtb is the string "true" or "false", not a JSON boolean. t24FullName is filled only for an
    // existing customer. pidIssueDate and pidIssueLoc stay empty until lead.back is set. Unless
    // saved otherwise, the current address defaults to the residence, isUseCurAddress to true and
    // isUSCitizen to false.
    Json data{{"id", lead.id},
              {"lastStepName", stepName(lead.lastStep)},
              {"type", lead.type},
              {"channel", "MOBILE_YQM"},
              {"isEtb", lead.existingCustomer ? "true" : "false"},
              {"daoSale", ""},
              {"t24FullName", lead.existingCustomer ? cardName(id.fullName) : ""},
              {"status", lead.status},
              {"phone", lead.phone},
              {"pid", lead.pid},
              {"email", ""},
              {"dob", id.dob},
              {"gender", value("gender", id.gender)},
              {"fullName", id.fullName},
              {"residentialAddress", value("residentialAddress", id.street)},
              {"residentialWard", value("residentialWard", home.wardName)},
              {"residentialWardCode", value("residentialWardCode", home.wardCode)},
              {"residentialDistrict", value("residentialDistrict", home.districtName)},
              {"residentialDistrictCode", value("residentialDistrictCode", home.districtCode)},
              {"residentialProvince", value("residentialProvince", home.provinceName)},
              {"residentialProvinceCode", value("residentialProvinceCode", home.provinceCode)},
              {"currentAddress", value("currentAddress", id.street)},
              {"currentWard", value("currentWard", home.wardName)},
              {"currentWardCode", value("currentWardCode", home.wardCode)},
              {"currentDistrict", value("currentDistrict", home.districtName)},
              {"currentDistrictCode", value("currentDistrictCode", home.districtCode)},
              {"currentProvince", value("currentProvince", home.provinceName)},
              {"currentProvinceCode", value("currentProvinceCode", home.provinceCode)},
              {"isUSCitizen", personal.value("isUSCitizen", false)},
              {"isUseCurAddress", personal.value("isUseCurAddress", true)},
              {"uses", value("uses", "")},
              {"createdDate", lead.createdDate},
              {"updatedDate", lead.updatedDate},
              {"pidIssueDate", lead.back ? id.issueDate : ""},
              {"pidIssueLoc", lead.back ? id.issuePlace : ""}};
    return data;
}

Reply StepFour::leadForServices(const Call& call, Lead& lead) const {
    const Json base = personalDetails(lead);
    const Json services = lead.services.value_or(Json::object());
    // Missing service members read as empty strings; present ones keep their JSON type.
    auto text = [&](const char* name) { return services.contains(name) ? services[name] : Json(""); };
    // The id is sent as a string here, while personalDetails sends the same id as a number.
    Json data{{"id", std::to_string(lead.id)},
              {"lastStepName", stepName(lead.lastStep)},
              {"lastStepCode", lead.lastStep},
              {"type", lead.type},
              {"isEtb", base["isEtb"]},
              {"status", lead.status},
              {"kycStatus", lead.liveness ? "PASSED" : "PENDING"},
              {"kycStatusCreateDate", lead.updatedDate},
              {"kss1Status", "PASS"},
              {"kss2Status", "PASS"},
              {"phone", lead.phone},
              {"pid", lead.pid},
              {"email", ""},
              {"dob", base["dob"]},
              {"gender", base["gender"]},
              {"fullName", base["fullName"]}};
    // These members come from personalDetails, so they carry the same saved-over-identity
    // fallbacks.
    for (const char* member : {"residentialAddress", "residentialWard", "residentialWardCode", "residentialDistrict",
                               "residentialDistrictCode", "residentialProvince", "residentialProvinceCode",
                               "currentAddress", "currentWard", "currentWardCode", "currentDistrict",
                               "currentDistrictCode", "currentProvince", "currentProvinceCode", "createdDate",
                               "updatedDate"})
        data[member] = base[member];
    data["accountNumber"] = lead.accountNumber;
    // caStatus is ACTIVE only when the fee is exactly the string "0"; otherwise it is HOLD.
    data["caStatus"] = lead.accountFee == "0" ? "ACTIVE" : "HOLD";
    data["alCode"] = "AL" + std::to_string(lead.id);
    for (const char* member : {"receiveAtHomeProvince", "receiveAtHomeProvinceCode", "receiveAtHomeDistrict",
                               "receiveAtHomeDistrictCode", "receiveAtHomeWards", "receiveAtHomeWardsCode",
                               "receiveAtHomeDetail", "receiveCardBranchCode"})
        data[member] = text(member);
    // A missing isRegisterCard gives JSON null, not false. Likewise isReceiveAtHome is left out
    // entirely when it is missing or null.
    data["isRegisterCard"] = services.value("isRegisterCard", Json());
    if (services.contains("isReceiveAtHome") && !services["isReceiveAtHome"].is_null())
        data["isReceiveAtHome"] = services["isReceiveAtHome"];
    data["cardRegister"] = text("cardRegister");
    const std::string userName = services.value("userNameRegisterZuv", "");
    data["userNameRegisterZuv"] = userName;
    data["emailRegisterZuv"] = text("emailRegisterZuv");
    data["daoCode"] = text("daoCode");
    // introducer is "1001" only when daoCode is exactly "19655", and empty for any other code.
    data["introducer"] = services.value("daoCode", "") == "19655" ? "1001" : "";
    // secretQuestion is copied only when present, and keeps its JSON type.
    if (services.contains("secretQuestion")) data["secretQuestion"] = services["secretQuestion"];
    data["answerQuestion"] = text("answerQuestion");
    data["isYqmEmailExist"] = "false";
    // This is true exactly when a non-empty user name was saved.
    data["isYqmUserNamelExist"] = !userName.empty();
    data["isCanRegisterCardVirtual"] = true;
    data["nameInCard"] = cardName(lead.identity.fullName);
    data["isRegisterCardVirtual"] = services.value("isRegisterCardVirtual", Json());
    data["onlineFeeAmount"] = lead.accountFee;
    data["feeCurrency"] = "VND";
    data["uses"] = base["uses"];
    for (const char* member : {"receiveCardBranchProvince", "receiveCardBranchProvinceCode", "receiveCardBranchDistrict",
                               "receiveCardBranchDistrictCode", "receiveCardBranchName", "receiveCardBranchAddress"})
        data[member] = text(member);
    data["companyCif"] = "";
    data["isUseCurAddress"] = base["isUseCurAddress"];
    data["pidIssueDate"] = base["pidIssueDate"];
    data["pidIssueLoc"] = base["pidIssueLoc"];
    return envelope(call, true, "00", "Thành công", std::move(data));
}

Reply StepFour::cardOffers(const Call& call) const {
    return envelope(call, true, "00", "Thành công", Json{{"cards", catalog_.cards()}});
}

Reply StepFour::referrer(const Call& call) const {
    // An unknown daoNumber is still answered with success true, under the code DAO-404.
    if (auto person = catalog_.referrer(queryValue(call, "daoNumber")))
        return envelope(call, true, "00", "Thành công", std::move(*person));
    return envelope(call, true, "DAO-404", "Không tìm thấy người giới thiệu");
}

Reply StepFour::provinces(const Call& call) const {
    // Only the exact string "true" turns branches on; "1" or "True" do not.
    const bool withBranches = queryValue(call, "hasBranch") == "true";
    return envelope(call, true, "00", "Thành công", Json{{"provinceInfos", catalog_.provinces(withBranches)}});
}

Reply StepFour::submitPersonalDetails(const Call& call, Lead& lead) const {
    BodyReader body(call.json);
    static const char* const texts[] = {"gender", "residentialProvince", "residentialProvinceCode", "residentialDistrict",
                                        "residentialDistrictCode", "residentialWard", "residentialWardCode",
                                        "residentialAddress", "currentProvince", "currentDistrict", "currentWard",
                                        "currentProvinceCode", "currentDistrictCode", "currentWardCode",
                                        "currentAddress", "uses"};
    // Every member is read before body.ok(), so that one check covers them all. The values are
    // then taken from the JSON through get.
    for (const char* name : texts) body.text(name);
    body.flag("isUSCitizen");
    const bool useResidential = body.flag("isUseCurAddress");
    if (!body.ok()) return badRequest(call);
    const Json& j = body.json();
    auto get = [&](const char* name) { return j[name].get<std::string>(); };
    // Gender must be exactly "0" or "1".
    if (get("gender") != "0" && get("gender") != "1")
        return envelope(call, false, "INFO-400", "Vui lòng chọn giới tính");
    if (!validPlace(catalog_, get("residentialProvinceCode"), get("residentialDistrictCode"), get("residentialWardCode")) ||
        trimmed(get("residentialAddress")).empty())
        return envelope(call, false, "INFO-400", "Địa chỉ thường trú không hợp lệ");
    // The current address is checked only when isUseCurAddress is false. When it is true, the
    // current address is overwritten from the residential one below.
    if (!useResidential &&
        (!validPlace(catalog_, get("currentProvinceCode"), get("currentDistrictCode"), get("currentWardCode")) ||
         trimmed(get("currentAddress")).empty()))
        return envelope(call, false, "INFO-400", "Địa chỉ hiện tại không hợp lệ");
    static const char* const purposes[] = {"OTHER", "SALARY", "NATIONAL_PAYMENT", "INTERNATIONAL_PAYMENT", "CASH_FLOW"};
    // uses must match one of the five listed values exactly.
    if (std::none_of(std::begin(purposes), std::end(purposes), [&](const char* p) { return get("uses") == p; }))
        return envelope(call, false, "INFO-400", "Vui lòng chọn mục đích sử dụng tài khoản");
    // The whole body is stored, flags included, which is why personalDetails can read isUSCitizen
    // and isUseCurAddress back with value.
    Json personal = j;
    if (useResidential) {
        // Each of the seven residential members is copied to its current counterpart, for example
        // residentialWardCode to currentWardCode. The stored current address is therefore the
        // validated residential one.
        for (const char* part : {"Province", "ProvinceCode", "District", "DistrictCode", "Ward", "WardCode", "Address"})
            personal[std::string("current") + part] = j[std::string("residential") + part];
    }
    lead.personal = std::move(personal);
    touch(lead, "4-1");
    return envelope(call, true, "00", "Cập nhật thông tin thành công");
}

Reply StepFour::submitServices(const Call& call, Lead& lead) const {
    BodyReader body(call.json);
    static const char* const texts[] = {
        "answerQuestion",           "cardRegister",              "daoCode",
        "email",                    "emailRegisterZuv",          "receiveAtHomeDetail",
        "receiveAtHomeDistrict",    "receiveAtHomeDistrictCode", "receiveAtHomeProvince",
        "receiveAtHomeProvinceCode", "receiveAtHomeWards",       "receiveAtHomeWardsCode",
        "receiveCardBranchCode",    "secretQuestion",            "userNameRegisterZuv",
        "receiveCardBranchAddress", "receiveCardBranchProvince", "receiveCardBranchProvinceCode",
        "receiveCardBranchDistrict", "receiveCardBranchDistrictCode", "receiveCardBranchName"};
    for (const char* name : texts) body.text(name);
    // Each optional flag is empty when absent. Below, a missing isRegisterCard means no card, and
    // a missing isReceiveAtHome means delivery at home.
    const std::optional<bool> atHome = body.optionalFlag("isReceiveAtHome");
    const std::optional<bool> card = body.optionalFlag("isRegisterCard");
    const std::optional<bool> virtualCard = body.optionalFlag("isRegisterCardVirtual");
    if (!body.ok()) return badRequest(call);
    const Json& j = body.json();
    auto get = [&](const char* name) { return j[name].get<std::string>(); };

    const std::string userName = get("userNameRegisterZuv");
    // A user name needs 6 to 30 characters, each passing std::isalnum or being '.' or '_'. For
    // example, "ab.cd_1" passes and "ab-cd" fails.
    const bool userNameShape = userName.size() >= 6 && userName.size() <= 30 &&
                               std::all_of(userName.begin(), userName.end(), [](unsigned char c) {
                                   return std::isalnum(c) || c == '.' || c == '_';
                               });
    if (!userNameShape) return envelope(call, false, "SRV-400", "Tên đăng nhập phải gồm 6 đến 30 chữ cái, chữ số, dấu chấm hoặc gạch dưới");
    const std::string previous = lead.services ? lead.services->value("userNameRegisterZuv", "") : "";
    // A taken name is accepted when it equals the lead's previously saved name, so resubmitting
    // the same services succeeds.
    if (catalog_.isUserNameTaken(userName) && userName != previous)
        return envelope(call, false, "SRV-409", "Tên đăng nhập đã tồn tại, vui lòng chọn tên khác");
    const std::string email = get("emailRegisterZuv");
    const auto at = email.find('@');
    if (!email.empty() && (at == std::string::npos || at == 0 || email.find('.', at) == std::string::npos))
        return envelope(call, false, "SRV-400", "Email không hợp lệ");
    if (card.value_or(false)) {
        if (!catalog_.isCardType(get("cardRegister")))
            return envelope(call, false, "SRV-400", "Vui lòng chọn loại thẻ");
        // Home delivery needs a valid place and a non-blank detail line. Otherwise the branch code
        // must be one the catalog knows.
        if (atHome.value_or(true)) {
            if (!validPlace(catalog_, get("receiveAtHomeProvinceCode"), get("receiveAtHomeDistrictCode"),
                            get("receiveAtHomeWardsCode")) ||
                trimmed(get("receiveAtHomeDetail")).empty())
                return envelope(call, false, "SRV-400", "Địa chỉ nhận thẻ không hợp lệ");
        } else if (!catalog_.branch(get("receiveCardBranchCode"))) {
            return envelope(call, false, "SRV-400", "Vui lòng chọn chi nhánh nhận thẻ");
        }
    }
    // A virtual card needs secretQuestion to be "SQM" or "SQS" and a non-blank answer.
    if (virtualCard.value_or(false) &&
        ((get("secretQuestion") != "SQM" && get("secretQuestion") != "SQS") || trimmed(get("answerQuestion")).empty()))
        return envelope(call, false, "SRV-400", "Vui lòng nhập câu trả lời cho câu hỏi bảo mật");
    // The whole body replaces any earlier services, and touch records step "4-2".
    lead.services = j;
    touch(lead, "4-2");
    return envelope(call, true, "00", "Đăng ký dịch vụ thành công");
}

}  // namespace backend
