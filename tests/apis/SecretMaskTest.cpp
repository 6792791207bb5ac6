// What the console may show of the texts it prints: the values of the wire's members and of the
// addresses' query parameters by one table, free text without its long numbers and e-mail addresses,
// JSON as JSON wherever it is written, credentials in text of unknown shape, and the bound.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "WireModels.h"
#include "apis/PrintedMembers.h"
#include "apis/SecretMask.h"
#include "platform/Console.h"

using namespace ekyc;

namespace {

// Masks a whole body given as UTF-8 and returns UTF-8; with the default bound SecretMask::kWhole
// the cases below expect no cut and no note of characters left out.
std::string masked(const std::string& text, qsizetype bound = SecretMask::kWhole) {
    return SecretMask::body(QString::fromStdString(text), bound).toStdString();
}

// How the console prints a member's value.
enum class Shown {
    // The value is printed unchanged.
    asIs,
    freeText,  // without its long numbers and e-mail addresses
    inner,     // a payload or list: only what its own members show
    // A string becomes "***", except that a value holding nine or more digits keeps its last
    // three, as "0912345678" becomes "*******678"; a number under such a name, like id 1001, is
    // printed as the quoted "***".
    masked,
};

// One row of the table: the member's name on the wire and how its value is printed; each name may
// have only one row, which the first test checks.
struct MemberRow {
    const char* name;
    Shown shown;
};

// Every member of the wire, request and answer models alike, decided once by its name.
const MemberRow kWireMembers[] = {
    // The envelope.
    {"status", Shown::asIs},
    {"code", Shown::asIs},
    {"message", Shown::freeText},
    {"path", Shown::asIs},
    {"requestId", Shown::asIs},
    {"data", Shown::inner},
    // Steps, states and channels of the lead.
    {"lastStep", Shown::asIs},
    {"lastStepName", Shown::asIs},
    {"lastStepCode", Shown::asIs},
    {"type", Shown::asIs},
    {"typeNew", Shown::asIs},
    {"channel", Shown::asIs},
    {"partnerCode", Shown::asIs},
    {"kycStatus", Shown::asIs},
    {"kss1Status", Shown::asIs},
    {"kss2Status", Shown::asIs},
    {"caStatus", Shown::asIs},
    {"holdStatus", Shown::asIs},
    {"vekStatus", Shown::asIs},
    {"vekReason", Shown::freeText},
    {"registerFATCAStatus", Shown::asIs},
    {"updateCifStatus", Shown::asIs},
    // Flags.
    {"showData", Shown::asIs},
    {"isPhone", Shown::asIs},
    {"isEtb", Shown::asIs},
    {"isUSCitizen", Shown::asIs},
    {"isUseCurAddress", Shown::asIs},
    {"isRegisterCard", Shown::asIs},
    {"isReceiveAtHome", Shown::asIs},
    {"isRegisterCardVirtual", Shown::asIs},
    {"isYqmEmailExist", Shown::asIs},
    {"isYqmUserNamelExist", Shown::asIs},
    {"isCanRegisterCardVirtual", Shown::asIs},
    // Codes chosen from the module's lists, and the referrer's code, which is typed freely.
    {"uses", Shown::asIs},
    {"secretQuestion", Shown::asIs},
    {"range", Shown::asIs},
    {"cardRegister", Shown::asIs},
    {"daoCode", Shown::freeText},
    // The query parameters of the module's addresses.
    {"daoNumber", Shown::freeText},
    {"hasBranch", Shown::asIs},
    {"fileName", Shown::asIs},
    {"token", Shown::masked},
    // Account-number offers and fees.
    {"vip3", Shown::inner},
    {"vip4", Shown::inner},
    {"vip5", Shown::inner},
    {"vip6", Shown::inner},
    {"vip7", Shown::inner},
    {"vip8", Shown::inner},
    {"vip9", Shown::inner},
    {"vip10", Shown::inner},
    {"vip11", Shown::inner},
    {"vip12", Shown::inner},
    {"vip13", Shown::inner},
    {"vip14", Shown::inner},
    {"vip15", Shown::inner},
    {"onlineFeeAmount", Shown::asIs},
    {"offlineFeeAmount", Shown::asIs},
    {"feeCurrency", Shown::asIs},
    {"vatAmount", Shown::asIs},
    {"vipCode", Shown::asIs},
    {"fee", Shown::asIs},
    // The bank's cards.
    {"cards", Shown::inner},
    {"cardType", Shown::asIs},
    {"cardName", Shown::asIs},
    {"title", Shown::asIs},
    {"subTitle", Shown::asIs},
    {"subTitleNewCard", Shown::asIs},
    {"subTitleInfoCard", Shown::asIs},
    {"urlImg", Shown::asIs},
    {"instructionLink", Shown::asIs},
    {"description", Shown::freeText},
    {"descriptionInfoCard", Shown::freeText},
    {"descriptionNew", Shown::inner},
    {"content", Shown::freeText},
    // The catalogue of places and branches, and the branch chosen from it.
    {"provinceInfos", Shown::inner},
    {"provinceName", Shown::asIs},
    {"provinceCode", Shown::asIs},
    {"provinceType", Shown::asIs},
    {"districtsInfos", Shown::inner},
    {"districtName", Shown::asIs},
    {"districtCode", Shown::asIs},
    {"districtType", Shown::asIs},
    {"wardsInfos", Shown::inner},
    {"wardName", Shown::asIs},
    {"wardCode", Shown::asIs},
    {"wardType", Shown::asIs},
    {"wardId", Shown::asIs},
    {"branchInfos", Shown::inner},
    {"branchName", Shown::asIs},
    {"branchCode", Shown::asIs},
    {"branchType", Shown::asIs},
    {"branchAddress", Shown::asIs},
    {"receiveCardBranchCode", Shown::asIs},
    {"receiveCardBranchName", Shown::asIs},
    {"receiveCardBranchAddress", Shown::asIs},
    {"receiveCardBranchProvince", Shown::asIs},
    {"receiveCardBranchProvinceCode", Shown::asIs},
    {"receiveCardBranchDistrict", Shown::asIs},
    {"receiveCardBranchDistrictCode", Shown::asIs},
    {"addressBranch", Shown::asIs},
    // Secrets and sessions.
    {"jwt", Shown::masked},
    {"otp", Shown::masked},
    {"sessionToConfirmed", Shown::masked},
    {"sessionId", Shown::masked},
    {"answerQuestion", Shown::masked},
    // The customer's numbers and identifiers, and those of the lead and of the account.
    {"phone", Shown::masked},
    {"phoneInput", Shown::masked},
    {"phoneDB", Shown::masked},
    {"phoneT24", Shown::masked},
    {"pid", Shown::masked},
    {"id", Shown::masked},
    {"cif", Shown::masked},
    {"companyCif", Shown::masked},
    {"account", Shown::masked},
    {"accountNumber", Shown::masked},
    {"suffix", Shown::masked},
    {"alCode", Shown::masked},
    {"debitCardNumber", Shown::masked},
    {"van", Shown::masked},
    {"accountNumberTransactionId", Shown::masked},
    // Who the customer is: names, user names, e-mail, gender, birth, the identity card's details.
    {"name", Shown::masked},
    {"fullName", Shown::masked},
    {"t24FullName", Shown::masked},
    {"nameInCard", Shown::masked},
    {"vekUserName", Shown::masked},
    {"userNameRegisterZuv", Shown::masked},
    {"email", Shown::masked},
    {"emailRegisterZuv", Shown::masked},
    {"gender", Shown::masked},
    {"sex", Shown::masked},
    {"dob", Shown::masked},
    {"doe", Shown::masked},
    {"nationality", Shown::masked},
    {"home", Shown::masked},
    {"issueDate", Shown::masked},
    {"issueLoc", Shown::masked},
    {"pidIssueDate", Shown::masked},
    {"pidIssueLoc", Shown::masked},
    {"croppedImage", Shown::masked},
    // The customer's addresses: permanent, current, on the card and for the card's delivery.
    {"address", Shown::masked},
    {"residentialAddress", Shown::masked},
    {"residentialStreet", Shown::masked},
    {"residentialWard", Shown::masked},
    {"residentialWardCode", Shown::masked},
    {"residentialDistrict", Shown::masked},
    {"residentialDistrictCode", Shown::masked},
    {"residentialProvince", Shown::masked},
    {"residentialProvinceCode", Shown::masked},
    {"currentAddress", Shown::masked},
    {"currentWard", Shown::masked},
    {"currentWardCode", Shown::masked},
    {"currentDistrict", Shown::masked},
    {"currentDistrictCode", Shown::masked},
    {"currentProvince", Shown::masked},
    {"currentProvinceCode", Shown::masked},
    {"receiveAtHomeDetail", Shown::masked},
    {"receiveAtHomeWards", Shown::masked},
    {"receiveAtHomeWardsCode", Shown::masked},
    {"receiveAtHomeDistrict", Shown::masked},
    {"receiveAtHomeDistrictCode", Shown::masked},
    {"receiveAtHomeProvince", Shown::masked},
    {"receiveAtHomeProvinceCode", Shown::masked},
    {"addressReceiveCard", Shown::masked},
    // Dates of the lead and of the account.
    {"createdDate", Shown::masked},
    {"updatedDate", Shown::masked},
    {"kycStatusCreateDate", Shown::masked},
    {"timeOfHolding", Shown::masked},
    // The referrer and the introducer: people of their own.
    {"introducer", Shown::masked},
    {"daoSale", Shown::masked},
    {"misId", Shown::masked},
    {"area", Shown::masked},
    {"deliveryPoint", Shown::masked},
    {"deptLevel", Shown::masked},
    {"deptParent", Shown::masked},
    {"HHCompany", Shown::masked},
    {"HHBName", Shown::masked},
    {"LDCoCode", Shown::masked},
};

using Json = nlohmann::json;

// Collects the names of object members at any depth: an object adds its own names, then every
// object or array is walked element by element, since iterating an object yields its values.
void addNames(const Json& value, std::set<std::string>& names) {
    if (value.is_object())
        for (const auto& [name, inner] : value.items()) names.insert(name);
    if (value.is_structured())
        for (const Json& inner : value) addNames(inner, names);
}

// Puts one empty object into each empty array at any depth, so that reading the document back
// creates a default element whose own members are then written; arrays that already hold elements
// are left as they are.
void giveEveryEmptyListAnElement(Json& value) {
    // The pushed {} is visited by the recursion below, which changes nothing because it has no
    // members.
    if (value.is_array() && value.empty()) value.push_back(Json::object());
    if (value.is_structured())
        for (Json& inner : value) giveEveryEmptyListAnElement(inner);
}

// The names a model writes. An answer model is written, read back with one element in each of its
// lists, and written again until no new name comes, so that its payloads and list elements are
// written too.
template <class Model>
void addMembersOf(std::set<std::string>& names) {
    // Request models return their body as a QString and are parsed once; answer models return a
    // JSON value, which is dumped, parsed and then round-tripped through fromJson.
    if constexpr (std::is_same_v<decltype(std::declval<const Model&>().toJson()), QString>) {
        // A default-constructed request writes all of its members, so one parse yields every name.
        addNames(Json::parse(Model{}.toJson().toStdString()), names);
    } else {
        std::set<std::string> own;
        Json written = Json::parse(Model{}.toJson().dump());
        // before holds the count from the previous pass and starts at 0, so a model that writes no
        // names ends the loop at once; each later pass reaches the lists filled in the pass
        // before, and the loop stops at the first pass that adds no name.
        for (size_t before = 0;; before = own.size()) {
            addNames(written, own);
            if (own.size() == before) break;
            giveEveryEmptyListAnElement(written);
            // fromJson reads the filled lists back as default elements, and writing that model
            // again puts their member names into the next pass.
            written = Json::parse(Model::fromJson(written).toJson().dump());
        }
        // Only the names found for this model are merged into the caller's set.
        names.insert(own.begin(), own.end());
    }
}

// Every name any wire model writes, plus the query parameter names of the module's addresses,
// which no model writes.
std::set<std::string> wireMembers() {
    // The addresses' query parameters: the referrer lookup, the province lists, the card images, the contract.
    std::set<std::string> names = {"daoNumber", "hasBranch", "fileName", "token"};
#define EKYC_ADD_MEMBERS(Model) addMembersOf<Model>(names);
    // EKYC_FOR_EACH_WIRE_MODEL applies the given macro to each wire model, so each one is walked
    // by addMembersOf; the helper macro is removed right after.
    EKYC_FOR_EACH_WIRE_MODEL(EKYC_ADD_MEMBERS)
#undef EKYC_ADD_MEMBERS
    return names;
}

}  // namespace

// Checks the table against the wire both ways: no name has two rows, every name the models write
// has a row, every row names something the models write, and every member the console prints is
// one of them, so adding a model member without deciding how it prints fails here.
TEST(SecretMask, EveryMemberOfTheWireIsDecided) {
    const std::set<std::string> members = wireMembers();
    std::map<std::string, Shown> table;
    // emplace keeps the first row and returns false in .second for a repeated name.
    for (const MemberRow& row : kWireMembers) EXPECT_TRUE(table.emplace(row.name, row.shown).second) << row.name << " twice";
    for (const std::string& member : members)
        EXPECT_TRUE(table.count(member)) << member << ": a member of the wire that the table has not decided";
    for (const auto& [name, shown] : table) EXPECT_TRUE(members.count(name)) << name << ": no member of the wire";
    for (const PrintedMembers::Member& printed : PrintedMembers::all())
        EXPECT_TRUE(members.count(printed.name)) << printed.name << ": the console prints a member the wire does not have";
}

// Puts one fixed value under each name, both at the top of a body and inside the second card of
// data.cards, and expects the treatment of the name's row; then puts an object under the same name
// and expects its members judged by their own rows whatever the holder's row says; finally puts
// the value into a query.
TEST(SecretMask, EveryMemberOfTheWireIsPrintedAsDecidedAtAnyDepth) {
    // A JSON string literal, quotes included, holding a name, a ten-digit number and an e-mail
    // address, so each treatment gives a different result.
    const std::string value = R"("Nguyễn Văn An 0912345678 an@example.vn")";
    // freeText keeps the name, turns 0912345678 (ten digits) into seven stars and its last three,
    // 678, and turns the address into "***"; inner and masked both turn the whole string into
    // "***".
    const std::map<Shown, std::string> printed = {{Shown::asIs, value},
                                                  {Shown::freeText, R"("Nguyễn Văn An *******678 ***")"},
                                                  {Shown::inner, R"("***")"},
                                                  {Shown::masked, R"("***")"}};
    // status is asIs and phone is masked, so this object prints NEW and *******678 under any
    // holder.
    const std::string payload = R"({"status":"NEW","phone":"0912345678"})";
    const std::string payloadPrinted = R"({"status":"NEW","phone":"*******678"})";
    for (const MemberRow& row : kWireMembers) {
        const std::string name = row.name;
        // The second position nests the member in data.cards after a sibling element, so the rule
        // is checked deeper than the top and beyond the first element of a list.
        for (const auto& [where, end] : {std::pair<std::string, std::string>{"{", "}"},
                                         {R"({"data":{"cards":[{"code":"E1"},{)", "}]}}"}}) {
            EXPECT_EQ(masked(where + "\"" + name + "\":" + value + end),
                      where + "\"" + name + "\":" + printed.at(row.shown) + end)
                << name;
            // An object's members speak for themselves, whoever holds it.
            EXPECT_EQ(masked(where + "\"" + name + "\":" + payload + end), where + "\"" + name + "\":" + payloadPrinted + end)
                << name;
        }
        // The same value in an address's query, shown decoded.
        const QString query = QStringLiteral("https://h/p?%1=").arg(row.name);
        // The expected query value is the printed form with its quotes taken off by mid(1, size -
        // 2).
        const QString inQuery = QString::fromStdString(printed.at(row.shown));
        // substr(1, size - 2) drops the surrounding quotes before percent-encoding, so the query
        // carries the bare text with its spaces and Vietnamese letters encoded.
        const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(value.substr(1, value.size() - 2)));
        // url must decode the value before judging it, so for an asIs name the expected value is
        // the decoded text itself.
        EXPECT_EQ(SecretMask::url(query + QString::fromLatin1(encoded)), query + inQuery.mid(1, inQuery.size() - 2)) << name;
    }
}

// Names outside the table are masked at any depth: a string or number of nine or more digits keeps
// its last three, digits being counted across spaces as in "+84 912 345 678"; other values,
// booleans and short numbers included, become the quoted "***"; null and empty strings stay; names
// match case-sensitively, so Status and STATUS count as unknown.
TEST(SecretMask, ValuesOfMembersTheModuleDoesNotKnowAreMasked) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"nationalId":"001099012345"})", R"({"nationalId":"*********345"})"},
        {R"({"msisdn":"84912345678"})", R"({"msisdn":"********678"})"},
        {R"({"msisdn":"+84 912 345 678"})", R"({"msisdn":"+** *** *** 678"})"},
        {R"({"cccd":1099012345})", R"({"cccd":"*******345"})"},
        {R"({"otpCode":"123456","pin":42,"isVip":true})", R"({"otpCode":"***","pin":"***","isVip":"***"})"},
        {R"({"customer":{"fullName":"Nguyễn Văn An","status":"NEW"}})", R"({"customer":{"fullName":"***","status":"NEW"}})"},
        {R"({"phones":["0912345678","0987654321"],"tags":[["a",["b"]]]})",
         R"({"phones":["*******678","*******321"],"tags":[["***",["***"]]]})"},
        {R"({"Status":"x","STATUS":"y"})", R"({"Status":"***","STATUS":"***"})"},
        {R"({"note":"the word \"status\": stays","j\u0077t":"eyJ.a.b","st\u0061tus":"NEW"})",
         R"({"note":"***","j\u0077t":"***","st\u0061tus":"NEW"})"},
        {R"({"phoneDB":"091****678","hint":null,"nickname":""})", R"({"phoneDB":"***","hint":null,"nickname":""})"},
        // A name that is itself data.
        {R"({"0912345678":{"john@example.com":"x"}})", R"({"*******678":{"***":"***"}})"},
        {R"(["0912345678",{"status":"NEW"}])", R"(["*******678",{"status":"NEW"}])"},
    };
    for (const Case& c : cases) EXPECT_EQ(masked(c.in), c.out) << c.in;
}

// message is free text when it is a string, but other shapes are walked: an object's members
// follow their own rows, an array's strings are free text and its numbers lose long digit runs, so
// 123456789012 becomes *********012 unquoted while 7 stays; a string that is JSON is masked as
// JSON.
TEST(SecretMask, AMessageOfAnyTypeIsMasked) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"message":"So dien thoai 0912 345 678 da dang ky"})", R"({"message":"So dien thoai **** *** 678 da dang ky"})"},
        {R"({"message":{"phone":"0912345678","email":"john@example.com"}})", R"({"message":{"phone":"*******678","email":"***"}})"},
        {R"({"message":["Gọi 0912345678",{"pid":"001099012345"},123456789012,7]})",
         R"({"message":["Gọi *******678",{"pid":"*********345"},*********012,7]})"},
        {R"({"message":"{\"phone\":\"0912345678\",\"code\":\"E1\"}"})", R"({"message":"{\"phone\":\"*******678\",\"code\":\"E1\"}"})"},
        {R"({"message":"Email nguy\u1ec5n.v\u0103n@gmail.com, SĐT 0912\u00a0345\u00a0678"})",
         R"({"message":"Email ***, SĐT ****\u00a0***\u00a0678"})"},
        {R"({"data":{"vekReason":"CIF 0010990123 đã tồn tại","description":["Rút 50000 VND"]}})",
         R"({"data":{"vekReason":"CIF *******123 đã tồn tại","description":["Rút 50000 VND"]}})"},
        // Its pieces read as one text.
        {R"({"message":["SĐT ","0912","345678"],"description":["Phí ","50000"," VND"]})",
         R"({"message":["SĐT ","****","***678"],"description":["Phí ","50000"," VND"]})"},
        {R"({"message":["0912 ", "345", " 678 đã đăng ký"]})", R"({"message":["**** ", "***", " 678 đã đăng ký"]})"},
        // JSON written part-way inside it, or an object literal.
        {R"({"message":"lỗi: {\"fullName\":\"NGUYỄN VĂN AN\",\"code\":\"E1\"} lúc 17:00"})",
         R"({"message":"lỗi: {\"fullName\":\"***\",\"code\":\"E1\"} lúc 17:00"})"},
        {R"({"message":"lỗi {fullName: 'NGUYỄN VĂN AN', dob: '15/08/1990'}"})", R"({"message":"lỗi {fullName: '***', dob: '***'}"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(masked(c.in), c.out) << c.in;
}

// Free text keeps everything but e-mail addresses and digit runs of nine or more digits counted
// across short runs of separators: every digit except the last three becomes *, separators stay,
// so "(091) 234 5678" keeps 678 and prints 5678 as *678.
TEST(SecretMask, FreeTextLosesLongNumbersAndEmailAddressesButKeepsItsOtherNumbers) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The near misses mark the edges: eight digits as in "12345678", digit groups that read as
    // dates or times, "100,000,000" and user@localhost all stay readable.
    const Case cases[] = {
        // Numbers of nine digits or more, counted across single spaces, dots and dashes.
        {"So dien thoai 0912 345 678 da dang ky", "So dien thoai **** *** 678 da dang ky"},
        {"SDT 0912-345-678", "SDT ****-***-678"},
        {"CCCD 001 099 012 345", "CCCD *** *** *** 345"},
        {"SĐT 0912.345.678.", "SĐT ****.***.678."},
        {"Mã OTP đã được gửi đến số điện thoại 0901234567", "Mã OTP đã được gửi đến số điện thoại *******567"},
        {"CCCD079090001234, CMND 123456789.", "CCCD*********234, CMND ******789."},
        // Digit groups joined by any short run of separators, invisible ones included.
        {"SĐT 0912  345  678", "SĐT ****  ***  678"},
        {"CCCD 079/090/001/234", "CCCD ***/***/***/234"},
        {"SĐT (091) 234 5678", "SĐT (***) *** *678"},
        {"SĐT 0912, 345, 678", "SĐT ****, ***, 678"},
        {"SĐT 0912_345_678", "SĐT ****_***_678"},
        {"Mã 123 - 456 - 789", "Mã *** - *** - 789"},
        {"SĐT 0912\u200b345\u200b678", "SĐT ****\u200b***\u200b678"},  // zero-width spaces
        {"SĐT 0912\u00ad345\u00ad678", "SĐT ****\u00ad***\u00ad678"},  // soft hyphens
        {"SĐT 0912345678 01/02/2024", "SĐT *******678 01/02/2024"},
        // E-mail addresses, whatever letters their parts hold.
        {"Invalid phone 0912345678 for john@example.com", "Invalid phone *******678 for ***"},
        {"Email nguyễn.văn.a@gmail.com", "Email ***"},
        {"Email nguye\xcc\x82\xcc\x83n@gmail.com", "Email ***"},  // letters and their accents apart
        {"Email o'brien+vn@example.ie", "Email ***"},
        {"Email tr\xe1\xba\xa7n_th\xe1\xbb\x8b-h\xc3\xa0@c\xc3\xb4ng-ty.vn", "Email ***"},
        {"gửi tới 'an_nguyen@korvel.com.vn' nhé", "gửi tới '***' nhé"},
        // Near misses that stay readable.
        {"Phí 50000 VND", "Phí 50000 VND"},
        {"Phí 100,000,000 VND", "Phí 100,000,000 VND"},
        {"Ngày 01/02/2024, hạn 01-02-2024", "Ngày 01/02/2024, hạn 01-02-2024"},
        {"Hạn 17:00 01/02/2024 - 2024-03-01 17:00", "Hạn 17:00 01/02/2024 - 2024-03-01 17:00"},
        {"Bước 3-3", "Bước 3-3"},
        {"Đã gửi 12345678 tin", "Đã gửi 12345678 tin"},
        {"Chi nhánh Hà Nội, 1 Tràng Thi", "Chi nhánh Hà Nội, 1 Tràng Thi"},
        {"user@localhost", "user@localhost"},
        {"", ""},
    };
    // Each text is checked three ways: as a whole body, wrapped as the string of a message member,
    // and through anyText; none of the texts holds a double quote or a backslash, so the wrapped
    // form stays valid JSON.
    for (const Case& c : cases) {
        EXPECT_EQ(masked(c.in), c.out) << c.in;
        // The same text as a message, and as a page's console line.
        EXPECT_EQ(masked(std::string(R"({"message":")") + c.in + "\"}"), std::string(R"({"message":")") + c.out + "\"}") << c.in;
        EXPECT_EQ(SecretMask::anyText(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
    }
}

// A body, or a part of one, that reads as JSON is masked member by member, even when it starts
// with a space, is cut before its end, sits inside a string value or other text, or uses bare
// names or single quotes; text that merely resembles it stays.
TEST(SecretMask, ATextThatIsJsonIsMaskedAsJson) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // In the cut case the open jwt value is masked and closed with a quote; in the single-quote
    // case 912345678, nine digits, becomes "******678" written with double quotes.
    const Case cases[] = {
        {"an object", R"({"phone":"0912345678","code":"LEAD-01"})", R"({"phone":"*******678","code":"LEAD-01"})"},
        {"an array", R"( [{"phone":"0912345678"},"Nguyễn Văn An"])", R"( [{"phone":"*******678"},"***"])"},
        {"a cut one", R"({"message":"otp","jwt":"tok)", R"({"message":"otp","jwt":"***")"},
        {"the final answer as the host receives it",
         R"({"status":"SUCCESS","path":"/x","data":"{\"accountNumber\":\"0912345678\",\"fullName\":\"Nguyễn Văn An\",\"fee\":\"50000\"}"})",
         R"({"status":"SUCCESS","path":"/x","data":"{\"accountNumber\":\"*******678\",\"fullName\":\"***\",\"fee\":\"50000\"}"})"},
        {"one inside a text", R"(Lỗi: {"fullName":"An","code":"E1"} lúc 17:00)", R"(Lỗi: {"fullName":"***","code":"E1"} lúc 17:00)"},
        {"an object literal with bare names", "Lỗi {fullName: 'NGUYỄN VĂN AN', status: 'NEW'} rồi",
         "Lỗi {fullName: '***', status: 'NEW'} rồi"},
        {"one with single quotes", "{'dob': '15/08/1990', 'phone': 912345678}", "{'dob': '***', 'phone': \"******678\"}"},
        {"no JSON", "<html>jwt: 1</html> [INFO] {x}", "<html>jwt: 1</html> [INFO] {x}"},
    };
    for (const Case& c : cases) EXPECT_EQ(masked(c.in), c.out) << c.name;
}

// url keeps the scheme, host and path and judges each query parameter by the table after decoding,
// so %3D and %26 split names from values and parameters and %74oken reads as token; unknown names
// such as a, b and access_token are masked, an empty value stays empty, daoNumber follows the
// free-text rule, and a fragment or user information is replaced whole by ***.
TEST(SecretMask, AddressesShowTheirSchemeHostAndPathAndOnlyThePrintedMembersOfTheirQuery) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"https://api.ekyc-bank.vn/contract?token=eyJ.a.b", "https://api.ekyc-bank.vn/contract?token=***"},
        {"https://h/x?a=1&token=t&b=2", "https://h/x?a=***&token=***&b=***"},
        {"https://h/daoInfo?daoNumber=1001", "https://h/daoInfo?daoNumber=1001"},
        {"https://h/contract?token=", "https://h/contract?token="},
        {"https://h/find-all?hasBranch=true", "https://h/find-all?hasBranch=true"},
        // A referrer's code is typed freely: a phone number in it goes through the number rule.
        {"https://h/daoInfo?daoNumber=0912345678", "https://h/daoInfo?daoNumber=*******678"},
        {"https://h/doc.pdf?phone=0912345678&pid=079090001234&email=an%40example.vn&name=NGUYEN%20VAN%20AN",
         "https://h/doc.pdf?phone=***&pid=***&email=***&name=***"},
        // Any spelling of a name the table does not know, encoded names and separators read decoded.
        {"https://h/x?access_token=t1&Token=t2&sessionId=s", "https://h/x?access_token=***&Token=***&sessionId=***"},
        {"https://h/x?token%3Dt1&%74oken=t2", "https://h/x?token=***&token=***"},
        {"https://h/x?hasBranch=true%26token%3Dt1", "https://h/x?hasBranch=true&token=***"},
        {"https://h/x?0912345678=1", "https://h/x?*******678=***"},
        // The fragment and the user information.
        {"https://h/contract#token=t1", "https://h/contract#***"},
        {"https://an:secret@h/x", "https://***@h/x"},
        {"https://h/x?hasBranch=true#t", "https://h/x?hasBranch=true#***"},
    };
    for (const Case& c : cases) EXPECT_EQ(SecretMask::url(c.in).toStdString(), c.out) << c.in;
    // anyText finds the address inside a log line and also masks the JSON that follows it.
    EXPECT_EQ(SecretMask::anyText(R"(loaded https://h/contract?token=eyJ.a.b {"fullName":"An"})").toStdString(),
              R"(loaded https://h/contract?token=*** {"fullName":"***"})");
}

// anyText also finds queries printed decoded, with spaces, in quoted or bare addresses and
// relative paths, the value after Bearer or bearer and one whitespace, the value of token= up to
// the semicolon, and dotted runs starting eyJ even with an empty last part; a bearer followed by a
// comma, a lone eyJ and a parenthesised Bearer stay.
TEST(SecretMask, TextOfUnknownShapeLosesItsAddressesQueriesAndCredentialsToo) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // A query printed decoded, as Qt quotes an address it could not open.
        {"Unable to detect a web browser to launch 'https://h/doc.pdf?pid=079090001234&name=NGUYEN VAN MAU&x=1'",
         "Unable to detect a web browser to launch 'https://h/doc.pdf?pid=***&name=***&x=***'"},
        {"fetch /api/x?a=1&name=NGUYEN VAN AN&phone=0912345678 failed (404)", "fetch /api/x?a=***&name=***&phone=*** failed (404)"},
        {"<a href=\"https://h/x?name=NGUYEN VAN AN\">", "<a href=\"https://h/x?name=***\">"},
        {"Authorization: Bearer abc.DEF-123_x~+/= sent", "Authorization: Bearer *** sent"},
        {"header bearer\tq1w2e3", "header bearer\t***"},
        {"token=eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln; next", "token=***; next"},
        {"unsigned eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0. end", "unsigned *** end"},
        {R"({"message":"lỗi: {\"fullName\":\"NGUYỄN VĂN AN\"}"})", R"({"message":"lỗi: {\"fullName\":\"***\"}"})"},
        // Near misses stay.
        {"the card's bearer, eyJ alone, a step 3-3?", "the card's bearer, eyJ alone, a step 3-3?"},
        {"Phí 50000 VND ngày 01/02/2024 (Bearer)", "Phí 50000 VND ngày 01/02/2024 (Bearer)"},
    };
    for (const Case& c : cases) EXPECT_EQ(SecretMask::anyText(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

// Whole answers as the module receives them, where only status, codes, steps, flags, places, cards
// and fees stay readable; a number under a masked name, like id 1001, becomes the quoted "***";
// "1900 1234 56", ten digits in a content text, keeps only its last three, hence ***4 56; a page
// that is not JSON goes through the free-text rule.
TEST(SecretMask, AnswersOfEveryKindShowOnlyWhatTellsWhatHappened) {
    // The expected output names this run a JPEG image of 420 B: 18 prefix characters plus 400 plus
    // 2; the croppedImage row is masked, yet the run still shows as this summary.
    const std::string jpeg = "/9j/4AAQSkZJRgABAQ" + std::string(400, 'Q') + "==";
    struct Case {
        const char* kind;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"registration",
         R"({"status":"SUCCESS","code":"LEAD-01","message":"Mã OTP đã gửi tới 0901234567","data":{"jwt":"eyJ.a.b",)"
         R"("sessionToConfirmed":"s-1","phoneT24":"0901234567","lastStep":"3-3","type":"SPECIAL","showData":false}})",
         R"({"status":"SUCCESS","code":"LEAD-01","message":"Mã OTP đã gửi tới *******567","data":{"jwt":"***",)"
         R"("sessionToConfirmed":"***","phoneT24":"*******567","lastStep":"3-3","type":"SPECIAL","showData":false}})"},
        {"front of the card",
         R"({"status":"SUCCESS","data":{"pid":"079090001234","name":"NGUYỄN VĂN AN","dob":"01/02/1990",)"
         R"("address":"Số 5 Láng Hạ, Đống Đa, Hà Nội","residentialWardCode":"00171","sex":"Nam","code":0,"croppedImage":")" +
             jpeg + R"("}})",
         R"({"status":"SUCCESS","data":{"pid":"*********234","name":"***","dob":"***",)"
         R"("address":"***","residentialWardCode":"***","sex":"***","code":0,"croppedImage":"<base64 JPEG image, 420 B>"}})"},
        {"account-number offers",
         R"({"data":{"vip9":[{"account":"123456789","onlineFeeAmount":"50000","feeCurrency":"VND","vatAmount":5000.0,"vipCode":"V9"}]}})",
         R"({"data":{"vip9":[{"account":"******789","onlineFeeAmount":"50000","feeCurrency":"VND","vatAmount":5000.0,"vipCode":"V9"}]}})"},
        {"lead for the services",
         R"({"data":{"userNameRegisterZuv":"0912345678","emailRegisterZuv":"an@example.vn","accountNumber":"7776868",)"
         R"("receiveAtHomeDetail":"Số 5","secretQuestion":"SQM","isRegisterCard":null,"cardRegister":"DEBIT_01"}})",
         R"({"data":{"userNameRegisterZuv":"*******678","emailRegisterZuv":"***","accountNumber":"***",)"
         R"("receiveAtHomeDetail":"***","secretQuestion":"SQM","isRegisterCard":null,"cardRegister":"DEBIT_01"}})"},
        {"card offers",
         R"({"data":{"cards":[{"cardType":"DEBIT_01","title":"Korvel Platinum","description":["Phí 50000 VND"],)"
         R"("descriptionNew":[{"title":"Ưu đãi","content":["Hotline 1900 1234 56"]}]}]}})",
         R"({"data":{"cards":[{"cardType":"DEBIT_01","title":"Korvel Platinum","description":["Phí 50000 VND"],)"
         R"("descriptionNew":[{"title":"Ưu đãi","content":["Hotline **** ***4 56"]}]}]}})"},
        {"referrer", R"({"data":{"id":1001,"name":"Phạm Quốc Bảo","area":"Hà Nội"}})",
         R"({"data":{"id":"***","name":"***","area":"***"}})"},
        {"province list", R"({"data":{"provinceInfos":[{"provinceName":"Hà Nội","provinceCode":"01","branchInfos":[)"
                          R"({"branchName":"Chi nhánh Đà Nẵng","branchAddress":"1 Tràng Thi"}]}]}})",
         R"({"data":{"provinceInfos":[{"provinceName":"Hà Nội","provinceCode":"01","branchInfos":[)"
         R"({"branchName":"Chi nhánh Đà Nẵng","branchAddress":"1 Tràng Thi"}]}]}})"},
        {"final answer",
         R"({"status":"SUCCESS","data":{"accountNumber":"0912345678","van":"9704123456789","cif":"10293847",)"
         R"("fullName":"Nguyễn Văn An","addressBranch":"1 Tràng Thi","fee":"5,000,000","vekStatus":"OK"}})",
         R"({"status":"SUCCESS","data":{"accountNumber":"*******678","van":"**********789","cif":"***",)"
         R"("fullName":"***","addressBranch":"1 Tràng Thi","fee":"5,000,000","vekStatus":"OK"}})"},
        {"a proxy's page", "<html><body>502: no route for 0912345678 (john@example.com)</body></html>",
         "<html><body>502: no route for *******678 (***)</body></html>"},
    };
    for (const Case& c : cases) EXPECT_EQ(masked(c.in), c.out) << c.kind;
}

// Base64 runs are replaced by their kind and size wherever they stand: 300 characters are
// summarised and 200 are not, so the threshold lies between; the PNG run of 3,011 characters shows
// as 3 KB, and a data URL under the asIs urlImg is summarised together with its data: prefix.
TEST(SecretMask, LongBase64ValuesShowAsTheirKindAndSize) {
    const std::string png = "iVBORw0KGgo" + std::string(3000, 'A');
    EXPECT_EQ(masked("ảnh " + png + " hết"), "ảnh <base64 PNG image, 3 KB> hết");
    EXPECT_EQ(masked(std::string(300, 'x')), "<base64, 300 B>");
    EXPECT_EQ(masked(std::string(200, 'x')), std::string(200, 'x')) << "a short run is left";
    EXPECT_EQ(masked(R"({"urlImg":"data:image/png;base64,)" + png + R"("})"), R"({"urlImg":"<base64 PNG image, 3 KB>"})");
}

namespace {

// The text shown before the note of what was left out, and how much that was (0 without a note).
std::pair<QString, qsizetype> splitNote(const QString& cut) {
    // Matches the note a cut text ends with; its number is the count of characters left out.
    static const QRegularExpression note(QStringLiteral(" \\[\\.\\.\\. (\\d+) more characters not shown\\]$"));
    const QRegularExpressionMatch match = note.match(cut);
    if (!match.hasMatch()) return {cut, 0};
    // Returns the text before the note and the count the note gives.
    return {cut.left(match.capturedStart()), match.captured(1).toLongLong()};
}

}  // namespace

// For a JSON body full of masked values and for a plain text, tries every bound from 0 to one past
// the masked length: the shown part never exceeds the bound, is a prefix of the fully masked text,
// so no piece of a value or of a partly written mask appears, and carries a note exactly when it
// is shorter than that text.
TEST(SecretMask, ACutComesAfterTheMaskingAndShowsNoPartOfAMaskedValue) {
    const QString jpeg = "/9j/4AAQSkZJRgABAQ" + QString(400, 'Q') + "==";
    const QString body = QString::fromUtf8(
                             R"({"status":"SUCCESS","message":"Gọi 0912 345 678 hoặc nguyễn.an@example.vn nhé","data":{)"
                             R"("phone":"0987654321","pid":"079090001234","fullName":"Nguyễn Văn An","sex":"Nam",)"
                             R"("croppedImage":")") +
                         jpeg +
                         QString::fromUtf8(R"(","result":"{\"accountNumber\":\"0912345678\",\"dob\":\"01/02/1990\"}",)"
                                           R"("data":"{\"accountNumber\":\"0912345678\",\"dob\":\"01/02/1990\"}",)"
                                           R"("address":"Số 5 Láng Hạ","lastStep":"3-3"}})");
    const QString plainText = QString::fromUtf8("Gọi 0912-345-678 hoặc gửi an.nguyen@example.vn trước 17:00, mã ") +
                              QString(300, 'A') + " hết";
    for (const QString& text : {body, plainText}) {
        const QString whole = SecretMask::body(text);
        // The fully masked text must come back without a note, or the prefixes below would be
        // compared against a cut text.
        ASSERT_EQ(splitNote(whole).second, 0);
        // Bounds at and past whole.size() must give the whole text with no note.
        for (qsizetype bound = 0; bound <= whole.size() + 1; ++bound) {
            const auto [shown, leftOut] = splitNote(SecretMask::body(text, bound));
            EXPECT_LE(shown.size(), bound);
            EXPECT_TRUE(whole.startsWith(shown)) << bound << ": " << shown.toStdString();
            EXPECT_EQ(leftOut == 0, shown == whole) << bound;
        }
    }
}

// The bound counts printed characters, but the note counts characters of the original text after
// the point reached: a masked value that does not fit is left out whole, so at bound 12 the 19
// characters after {"phone": are left out, and at bound 21 "*******678" fits, leaving ,"x":1} of
// the input, 7 characters.
TEST(SecretMask, ACutSaysHowMuchOfTheTextWasLeftOut) {
    struct Case {
        const char* name;
        QString text;
        qsizetype bound;
        QString shown;
        qsizetype leftOut;
    };
    // 9 + 100 + 2 = 111 characters, none of them masked, so a bound of 40 shows 40 and leaves out
    // 71.
    const QString plain = QStringLiteral(R"({"code":")") + QString(100, 'x') + QStringLiteral(R"("})");
    // In the last case, {, the line break counted as two, two spaces, "code", the colon, a space
    // and the quote make 14, leaving room for 6 x's in 20; the input's 116 characters less the 19
    // shown leave 97.
    const Case cases[] = {
        {"shown as it is", plain, 40, plain.left(40), plain.size() - 40},
        {"a masked value that does not fit", QStringLiteral(R"({"phone":"0912345678","x":1})"), 12,
         QStringLiteral(R"({"phone":)"), 19},
        {"a masked value that fits", QStringLiteral(R"({"phone":"0912345678","x":1})"), 21,
         QStringLiteral(R"({"phone":"*******678")"), 7},
        // Printed as "{\n  "code": "xxxxxx": the line break takes two characters of the bound.
        {"line breaks count as they are printed", QStringLiteral("{\n  \"code\": \"") + QString(100, 'x') + "\"\n}", 20,
         QStringLiteral("{\n  \"code\": \"xxxxxx"), 97},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecretMask::body(c.text, c.bound).toStdString(),
                  (c.shown + Console::leftOutNote(c.leftOut)).toStdString())
            << c.name;
    }
}

// An e-mail address is masked whatever character precedes it, even a long number or a base64 run,
// here summarised as 302 B with the = and / it absorbs; a cut never shows a masked address in part
// and never splits a surrogate pair.
TEST(SecretMask, AnAddressIsFoundWhereverItStartsAndACutKeepsWholeCharacters) {
    struct Case {
        const char* name;
        QString in;
        qsizetype bound;
        QString out;
    };
    // The bound with no cut, as in masked above.
    const qsizetype whole = SecretMask::kWhole;
    // One character stored as two UTF-16 units, so a bound that falls between them must cut before
    // it.
    const QString smiley = QString::fromUtf8("😀");
    // Builds the expected cut text: the shown part followed by the note for the characters left
    // out.
    const auto cut = [](const char* shown, qsizetype leftOut) { return QString::fromUtf8(shown) + Console::leftOutNote(leftOut); };
    // At bound 5, "to=***" needs 6, so only "to=" shows and all 20 characters of the address are
    // left out; at bound 6 it fits and only the "!" is left out; before the smiley, bound 5 leaves
    // its 2 units plus "xyz", 5 in all.
    const Case cases[] = {
        {"after =", "Invalid email=john.doe@example.com", whole, "Invalid email=***"},
        {"after /", "https://h/reset/john.doe@example.com", whole, "https://h/reset/***"},
        {"after an escaped /", "reset\\/john.doe@example.com", whole, "reset\\/***"},
        {"after :", "mailto:john.doe@example.com", whole, "mailto:***"},
        {"after (", "(john.doe@example.com)", whole, "(***)"},
        {"after a quote", "to 'john.doe@example.com' or \"an@example.vn\"", whole, "to '***' or \"***\""},
        {"after a space", "to john.doe@example.com now", whole, "to *** now"},
        {"at the start", "john.doe@example.com.", whole, "***."},
        {"after a long number", "0912345678=john.doe@example.com", whole, "*******678=***"},
        {"after a long base64 run", QString(300, 'Q') + "=/john.doe@example.com", whole, "<base64, 302 B>***"},
        {"inside a message member", R"({"message":"Sent to email=john.doe@example.com","x":1})", whole,
         R"({"message":"Sent to email=***","x":"***"})"},
        {"at a cut before it", "to=john.doe@example.com", 5, cut("to=", 20)},
        {"at a cut after it", "to=john.doe@example.com!", 6, cut("to=***", 1)},
        {"at a cut, inside a message member", R"({"message":"email=john.doe@example.com"})", 20,
         cut(R"({"message":"email=)", 22)},
        {"a cut before a character of two halves", "abc " + smiley + "xyz", 5, cut("abc ", 5)},
        {"a cut after it", "abc " + smiley + "xyz", 6, cut("abc 😀", 3)},
        {"a cut before it, inside a message member", R"({"message":"abc )" + smiley + R"(xyz"})", 17,
         cut(R"({"message":"abc )", 7)},
    };
    for (const Case& c : cases) EXPECT_EQ(SecretMask::body(c.in, c.bound).toStdString(), c.out.toStdString()) << c.name;
}
