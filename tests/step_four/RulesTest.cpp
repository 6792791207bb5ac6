// Step four's rules that need no back end: account purposes, the e-mail shape and how an address
// choice clears the levels under it.
#include <gtest/gtest.h>

#include "step_four/AddressLevels.h"
#include "step_four/EKycStepFourNotifier.h"

using namespace ekyc;

namespace {

// purposeIndexOf needs an exact match, so case, extra spaces or a partial code all fall back to
// index 0.
TEST(StepFourRulesTest, PurposeCodesMapToTheirIndexAndAnythingElseToTheFirst) {
    const std::pair<const char*, int> cases[] = {
        {"OTHER", 0}, {"SALARY", 1}, {"NATIONAL_PAYMENT", 2}, {"INTERNATIONAL_PAYMENT", 3}, {"CASH_FLOW", 4},
        {"", 0},      {"salary", 0}, {"SALARY ", 0},          {"PAYMENT", 0},
    };
    for (const auto& [uses, index] : cases) EXPECT_EQ(EKycStepFourNotifier::purposeIndexOf(uses), index) << uses;
    // The label of the purpose at index 3 holds a tab between its two parts.
    EXPECT_EQ(QString::fromUtf8(EKycStepFourNotifier::accountPurposes()[3].label),
              QStringLiteral("Thanh toán, chuyển tiền, kinh doanh\tquốc tế"));
}

// The rule needs lower case throughout, five to thirty-two characters before the @, and a domain
// of a fitting shape with no spaces and no trailing newline.
TEST(StepFourRulesTest, EmailMustBeLowerCaseWithFiveToThirtyTwoCharactersBeforeTheAt) {
    const std::pair<const char*, bool> cases[] = {
        {"nguyen.an@korvel.vn", true},
        {"an_01-x@mail.com.vn", true},
        {"abcde@ab.cd", true},
        {"Nguyen.an@korvel.vn", false},   // capital letter
        {"nguyen.an@Korvel.vn", false},
        {"abcd@korvel.vn", false},        // four characters before the @
        {"a23456789012345678901234567890123@korvel.vn", false},  // thirty-three
        {"a2345678901234567890123456789012@korvel.vn", true},    // thirty-two
        {"nguyen.an@korvel.com.vn.xyz", false},  // three dotted groups after the first label
        {"nguyen.an@k.vn", false},
        {"nguyen.an@korvel.v", false},
        {"nguyen.an@korvel.abcde", false},
        {"nguyen.an@korvel", false},
        {"nguyen an@korvel.vn", false},
        {"nguyen.an@korvel.vn\n", false},
        {"", false},
    };
    for (const auto& [email, valid] : cases) EXPECT_EQ(EKycStepFourNotifier::isEmailValid(email), valid) << email;
}

// Each address level is held as a name and a code.
struct Place {
    QString province, provinceCode, district, districtCode, ward, wardCode;
};
// AddressMembers pairs, for each level in the order province, district, ward, the name member and
// the code member that storeAddressChoice writes.
const AddressMembers<Place> kPlace{{{
    {&Place::province, &Place::provinceCode},
    {&Place::district, &Place::districtCode},
    {&Place::ward, &Place::wardCode},
}}};

Place hoanKiem() { return {"Hà Nội", "01", "Hoàn Kiếm", "002", "Hàng Bạc", "00061"}; }

// storeAddressChoice writes the chosen level's code and name. A code that differs from the stored
// one also empties every level under it.
TEST(StepFourRulesTest, ANewChoiceClearsTheLevelsUnderItAndTheSameChoiceKeepsThem) {
    Place p = hoanKiem();
    // Choosing a new province code ("01" to "79") empties the district and ward names and codes.
    storeAddressChoice(p, kPlace, AddressLevel::province, "79", "Hồ Chí Minh");
    EXPECT_EQ(p.provinceCode, "79");
    EXPECT_EQ(p.province, "Hồ Chí Minh");
    for (const QString* cleared : {&p.district, &p.districtCode, &p.ward, &p.wardCode}) EXPECT_TRUE(cleared->isEmpty());

    p = hoanKiem();
    // A new district leaves the province as it was and empties only the ward.
    storeAddressChoice(p, kPlace, AddressLevel::district, "001", "Ba Đình");
    EXPECT_EQ(p.provinceCode, "01");
    EXPECT_EQ(p.districtCode, "001");
    EXPECT_EQ(p.district, "Ba Đình");
    EXPECT_TRUE(p.ward.isEmpty() && p.wardCode.isEmpty());

    p = hoanKiem();
    // The ward is the lowest level, so choosing one changes nothing else.
    storeAddressChoice(p, kPlace, AddressLevel::ward, "00064", "Hàng Gai");
    EXPECT_EQ(p.districtCode, "002");
    EXPECT_EQ(p.wardCode, "00064");
    EXPECT_EQ(p.ward, "Hàng Gai");

    p = hoanKiem();
    // Choosing the same province code "01" again keeps the district "002" and the ward "00061".
    storeAddressChoice(p, kPlace, AddressLevel::province, "01", "Hà Nội");
    EXPECT_EQ(p.districtCode, "002");
    EXPECT_EQ(p.wardCode, "00061");
}

}  // namespace
