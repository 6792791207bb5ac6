/*
 * Builds the back end's read-only reference data once. Provinces, districts, wards and branches
 * are parsed from a pipe-separated text; the card offers and referrers are fixed JSON; identities
 * are derived from a pid. The constructor walks the text line by line and keeps the current
 * province and district, so each ward and branch is filed under the last ones seen. It builds two
 * parallel trees, one without and one with branch lists, plus flat lists of places and branches
 * for lookups. instance() hands out the single catalogue, and identity() needs at least one ward
 * line to have been parsed.
 */
#include "Catalog.h"

#include <QString>

#include <functional>
#include <sstream>

namespace backend {
namespace {

const char* const kPlaces =
#include "CatalogPlaces.inc"
    ;

// std::getline drops a trailing empty field, so "P|Name|01|" gives three parts and an empty line
// gives none.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The type is matched on the start of the name; a name without any listed prefix gets an empty
// type, and wardType does the same for wards.
std::string districtType(const std::string& name) {
    for (const char* type : {"Quận", "Huyện", "Thành phố", "Thị xã"})
        if (startsWith(name, type)) return type;
    return "";
}

std::string wardType(const std::string& name) {
    for (const char* type : {"Phường", "Xã", "Thị trấn"})
        if (startsWith(name, type)) return type;
    return "";
}

Json branchJson(const Branch& b) {
    // Only the branch coded KV0001 is typed head office; every other branch is CN.
    return Json{{"branchName", b.name}, {"branchCode", b.code}, {"branchType", b.code == "KV0001" ? "HO" : "CN"},
                {"branchAddress", b.address}};
}

// Three fixed offers; their cardType values are the ones isCardType and cardTitle accept, and
// their urlImg values name the card pictures.
Json cardOffers() {
    auto block = [](const char* title, std::vector<std::string> lines) {
        return Json{{"title", title}, {"content", lines}};
    };
    return Json::array({
        Json{{"descriptionNew",
              {block("Ưu đãi nổi bật", {"Hoàn tiền 0,3% cho mọi giao dịch chi tiêu", "Miễn phí rút tiền tại hơn 17.000 ATM trên toàn quốc"}),
               block("Phí thường niên", {"99.000 VND/năm, miễn phí năm đầu tiên"})}},
             {"cardType", "VISA_DEBIT_CLASSIC"},
             {"title", "Thẻ ghi nợ quốc tế Korvel Visa Classic"},
             {"subTitle", "Chi tiêu toàn cầu, hoàn tiền mỗi ngày"},
             {"urlImg", "visa_classic.png"},
             {"description", {"Miễn phí phát hành thẻ", "Hoàn tiền 0,3% mọi giao dịch", "Thanh toán không tiếp xúc"}},
             {"subTitleNewCard", "Thẻ vật lý giao tận nơi trong 5 ngày làm việc"},
             {"descriptionInfoCard", "Hạn mức chi tiêu tối đa 100.000.000 VND/ngày"},
             {"subTitleInfoCard", "Thông tin thẻ"},
             {"instructionLink", "https://ekyc-bank.vn/the-ghi-no/visa-classic"}},
        Json{{"descriptionNew",
              {block("Ưu đãi nổi bật", {"Hoàn tiền 1% cho chi tiêu ăn uống, du lịch", "Miễn phí 2 lượt phòng chờ sân bay mỗi năm"}),
               block("Phí thường niên", {"299.000 VND/năm"})}},
             {"cardType", "VISA_DEBIT_PLATINUM"},
             {"title", "Thẻ ghi nợ quốc tế Korvel Visa Platinum"},
             {"subTitle", "Đặc quyền cho khách hàng ưu tiên"},
             {"urlImg", "visa_platinum.png"},
             {"description", {"Hoàn tiền đến 1%", "Phòng chờ sân bay", "Bảo hiểm du lịch toàn cầu"}},
             {"subTitleNewCard", "Thẻ vật lý giao tận nơi trong 5 ngày làm việc"},
             {"descriptionInfoCard", "Hạn mức chi tiêu tối đa 300.000.000 VND/ngày"},
             {"subTitleInfoCard", "Thông tin thẻ"},
             {"instructionLink", "https://ekyc-bank.vn/the-ghi-no/visa-platinum"}},
        Json{{"descriptionNew",
              {block("Ưu đãi nổi bật", {"Rút tiền miễn phí tại ATM Korvel Bank", "Thanh toán QR tại hơn 200.000 điểm bán"}),
               block("Phí thường niên", {"Miễn phí"})}},
             {"cardType", "NAPAS_DEBIT"},
             {"title", "Thẻ ghi nợ nội địa Korvel Napas"},
             {"subTitle", "Giao dịch trong nước tiện lợi"},
             {"urlImg", "napas_debit.png"},
             {"description", {"Miễn phí thường niên", "Rút tiền miễn phí tại ATM Korvel Bank"}},
             {"subTitleNewCard", "Thẻ vật lý giao tận nơi trong 5 ngày làm việc"},
             {"descriptionInfoCard", "Hạn mức rút tiền tối đa 50.000.000 VND/ngày"},
             {"subTitleInfoCard", "Thông tin thẻ"},
             {"instructionLink", "https://ekyc-bank.vn/the-ghi-no/napas"}},
    });
}

Json referrers() {
    auto person = [](int id, const char* name, const char* area, const char* branch, const char* level,
                     const char* parent, const char* misId, const char* branchCode) {
        return Json{{"id", id},           {"name", name},        {"area", area},
                    {"deliveryPoint", branch}, {"deptLevel", level}, {"deptParent", parent},
                    {"misId", misId},     {"HHCompany", "KORVEL BANK"}, {"HHBName", branch},
                    {"LDCoCode", branchCode}};
    };
    // Keyed by the referrer code as a string, which referrer() looks up directly.
    return Json{
        {"1001", person(1001, "Nguyễn Thị Thu Hà", "Miền Bắc", "Chi nhánh Ba Đình", "CN", "Khối Bán lẻ", "MIS01001", "KV0101")},
        {"2045", person(2045, "Phạm Quốc Bảo", "Miền Nam", "Chi nhánh Sài Gòn", "CN", "Khối Bán lẻ", "MIS02045", "KV7901")},
        {"30517", person(30517, "Lê Hoàng Yến", "Miền Trung", "Chi nhánh Đà Nẵng", "PGD", "Chi nhánh Đà Nẵng", "MIS30517", "KV4801")},
        {"19655", person(19655, "Kênh đối tác Korvel", "Toàn quốc", "Hội sở chính", "HO", "Khối Đối tác", "MIS19655", "KV0001")},
        {"112233", person(112233, "Đỗ Minh Tuấn", "Miền Bắc", "Chi nhánh Cầu Giấy", "CN", "Khối Bán lẻ", "MIS12233", "KV0103")},
    };
}

std::uint64_t stableHash(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a: the same pid always reads the same document
    // Each byte is taken unsigned, so UTF-8 bytes above 127 hash the same on every platform.
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Pads 0 to 9 with a leading zero: 7 becomes "07", while 12 stays "12".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

const Catalog& Catalog::instance() {
    // Built on the first call, which C++ makes thread-safe, and never changed afterwards.
    static const Catalog catalog;
    return catalog;
}

// cards_ and referrers_ come from the fixed JSON; the place text then fills the remaining members.
Catalog::Catalog() : cards_(cardOffers()), referrers_(referrers()) {
    provincesPlain_ = Json::array();
    provincesWithBranches_ = Json::array();
    Json* province = nullptr;
    Json* provinceFull = nullptr;
    Json* district = nullptr;
    Json* districtFull = nullptr;
    Place current;
    std::istringstream lines(kPlaces);
    std::string line;
    while (std::getline(lines, line)) {
        const auto parts = split(line, '|');
        // Lines with fewer than three fields, unknown kinds, D lines before any province, and W or
        // B lines before any district are all skipped.
        if (parts.size() < 3) continue;
        const std::string& kind = parts[0];
        if (kind == "P") {
            // current carries names and codes down the lines, so each ward line copies a complete
            // place, with province and district, into places_.
            current.provinceName = parts[1];
            current.provinceCode = parts[2];
            const Json p{{"provinceName", parts[1]},
                         {"provinceCode", parts[2]},
                         {"provinceType", startsWith(parts[1], "Thành phố") ? "Thành phố Trung ương" : "Tỉnh"},
                         {"districtsInfos", Json::array()}};
            provincesPlain_.push_back(p);
            provincesWithBranches_.push_back(p);
            // Pointers to the entries just pushed let the following D and W lines add to them;
            // each new P or D line resets them.
            province = &provincesPlain_.back();
            provinceFull = &provincesWithBranches_.back();
            (*provinceFull)["branchInfos"] = Json::array();
        } else if (kind == "D" && province) {
            current.districtName = parts[1];
            current.districtCode = parts[2];
            const Json d{{"districtName", parts[1]},
                         {"districtCode", parts[2]},
                         {"districtType", districtType(parts[1])},
                         {"wardsInfos", Json::array()}};
            (*province)["districtsInfos"].push_back(d);
            (*provinceFull)["districtsInfos"].push_back(d);
            district = &(*province)["districtsInfos"].back();
            districtFull = &(*provinceFull)["districtsInfos"].back();
            (*districtFull)["branchInfos"] = Json::array();
        } else if (kind == "W" && district) {
            current.wardName = parts[1];
            current.wardCode = parts[2];
            places_.push_back(current);
            const Json w{{"wardName", parts[1]}, {"wardCode", parts[2]}, {"wardType", wardType(parts[1])},
                         {"wardId", parts[2]}};
            (*district)["wardsInfos"].push_back(w);
            (*districtFull)["wardsInfos"].push_back(w);
        } else if (kind == "B" && district && parts.size() >= 4) {
            // A branch line needs a fourth field; the branch is filed under the current district
            // and province, and also in the flat list that branch() searches.
            Branch b{parts[1], parts[2], parts[3], current.provinceName, current.provinceCode,
                     current.districtName, current.districtCode};
            (*districtFull)["branchInfos"].push_back(branchJson(b));
            (*provinceFull)["branchInfos"].push_back(branchJson(b));
            branches_.push_back(std::move(b));
        }
    }
}

std::optional<Json> Catalog::referrer(const std::string& code) const {
    const auto it = referrers_.find(code);
    if (it == referrers_.end()) return std::nullopt;
    // Returns a copy of the referrer's JSON, or none for an unknown code.
    return *it;
}

std::optional<Place> Catalog::place(const std::string& provinceCode, const std::string& districtCode,
                                    const std::string& wardCode) const {
    // A linear scan in file order; all three codes must match, so a ward code given under the
    // wrong district is not found.
    for (const Place& p : places_)
        if (p.provinceCode == provinceCode && p.districtCode == districtCode && p.wardCode == wardCode) return p;
    return std::nullopt;
}

std::optional<Branch> Catalog::branch(const std::string& code) const {
    // The first branch with the code wins.
    for (const Branch& b : branches_)
        if (b.code == code) return b;
    return std::nullopt;
}

// A card type is known when some offer carries it, judged by that offer having a non-empty title.
bool Catalog::isCardType(const std::string& cardType) const { return !cardTitle(cardType).empty(); }

std::string Catalog::cardTitle(const std::string& cardType) const {
    for (const Json& card : cards_)
        if (card["cardType"] == cardType) return card["title"].get<std::string>();
    return "";
}

std::vector<std::string> Catalog::cardImageNames() const {
    std::vector<std::string> names;
    // One name per offer, in catalogue order.
    for (const Json& card : cards_) names.push_back(card["urlImg"].get<std::string>());
    return names;
}

Identity Catalog::identity(const std::string& pid) const {
    static const char* const families[] = {"Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Huỳnh", "Phan", "Vũ",
                                           "Võ", "Đặng", "Bùi", "Đỗ", "Hồ", "Ngô", "Dương", "Lý"};
    static const char* const maleMiddles[] = {"Văn", "Minh", "Quốc", "Đức", "Hoàng", "Gia"};
    static const char* const femaleMiddles[] = {"Thị", "Ngọc", "Thu", "Thanh", "Bích", "Mỹ"};
    static const char* const maleNames[] = {"An", "Bình", "Dũng", "Hải", "Hùng", "Khánh", "Long", "Nam", "Phúc", "Quân", "Sơn", "Tuấn"};
    static const char* const femaleNames[] = {"Chi", "Giang", "Hà", "Hạnh", "Lan", "Linh", "Mai", "Nga", "Thảo", "Trang", "Vy", "Yến"};
    static const char* const streets[] = {"Lý Thường Kiệt", "Trần Phú", "Nguyễn Trãi", "Lê Lợi", "Hai Bà Trưng",
                                          "Hoàng Diệu", "Quang Trung", "Điện Biên Phủ", "Nguyễn Du", "Phan Đình Phùng"};
    static const char* const homes[] = {"Xã Hải Minh, Huyện Hải Hậu, Tỉnh Nam Định", "Xã Diễn Kỷ, Huyện Diễn Châu, Tỉnh Nghệ An",
                                        "Phường Đông Thọ, Thành phố Thanh Hóa, Tỉnh Thanh Hóa", "Xã Tam Kỳ, Huyện Kim Thành, Tỉnh Hải Dương",
                                        "Xã Mỹ Thạnh, Huyện Ba Tri, Tỉnh Bến Tre"};

    // The hash is spent like a mixed-radix number: each pick takes h modulo the list size and then
    // divides that out, so different fields draw on different parts of the same 64-bit value.
    std::uint64_t h = stableHash(pid);
    auto pick = [&h](auto& list) {
        const auto n = std::size(list);
        const auto index = h % n;
        h /= n;
        return std::string(list[index]);
    };
    Identity id;
    id.pid = pid;
    // The lowest bit chooses the gender, coded "1" for female and "0" for male, and also picks
    // which name lists apply.
    const bool female = (h & 1) != 0;
    h >>= 1;
    id.gender = female ? "1" : "0";
    id.fullName = pick(families) + " " + (female ? pick(femaleMiddles) : pick(maleMiddles)) + " " +
                  (female ? pick(femaleNames) : pick(maleNames));
    const int day = 1 + static_cast<int>(h % 28);
    h /= 28;
    const int month = 1 + static_cast<int>(h % 12);
    h /= 12;
    // Birth dates run from 1965 to 2002, with days 1 to 28 so that every date exists in every
    // month.
    const int year = 1965 + static_cast<int>(h % 38);
    h /= 38;
    id.dob = twoDigits(day) + "/" + twoDigits(month) + "/" + std::to_string(year);
    id.street = "Số " + std::to_string(1 + h % 199) + " " + pick(streets);
    // The residence is one of the parsed wards, so it always carries full names and codes; an
    // empty places_ would make this modulo divide by zero.
    id.residence = places_[h % places_.size()];
    h /= places_.size();
    id.home = pick(homes);
    const int issueYear = 2021 + static_cast<int>(h % 3);
    // The issue day and month both come from the same remaining h; the issue year runs from 2021
    // to 2023.
    id.issueDate = twoDigits(1 + static_cast<int>(h % 28)) + "/" + twoDigits(1 + static_cast<int>(h % 12)) + "/" +
                   std::to_string(issueYear);
    // A citizen card is valid until the holder turns 25, 40 or 60; an old identity card 15 years.
    const bool oldCard = pid.size() == 9;
    int expiry = issueYear + 15;
    if (!oldCard) {
        // The first milestone age still ahead at issue gives the expiry year. Example: born 1990
        // and issued 2022, 2015 has passed, so the expiry is 2030. Births start in 1965 and issues
        // end in 2023, so age 60 is always ahead and a chip card never keeps issue plus 15.
        for (int age : {25, 40, 60}) {
            if (year + age > issueYear) {
                expiry = year + age;
                break;
            }
        }
    }
    // The card expires on the holder's birthday day and month.
    id.expiryDate = twoDigits(day) + "/" + twoDigits(month) + "/" + std::to_string(expiry);
    // An old card names the police of the residence province; a chip card names the national
    // department.
    id.issuePlace = oldCard ? "Công an " + id.residence.provinceName
                            : "Cục Cảnh sát quản lý hành chính về trật tự xã hội";
    return id;
}

std::optional<KnownCustomer> Catalog::knownCustomer(const std::string& pid) const {
    static const KnownCustomer known[] = {
        // A lead left part-way under this phone: another phone gives LEAD-02.
        {"079090001234", "0912345678", "", false},
        // An existing bank customer: the OTP goes to the phone held by core banking (LEAD-09).
        {"001095005678", "", "0987654321", false},
        // A customer who already uses the mobile-banking app (LEAD-04 on confirmation).
        {"048088009999", "", "0905123456", true},
    };
    // An exact match against the fixed list; any other pid gives none.
    for (const KnownCustomer& k : known)
        if (k.pid == pid) return k;
    return std::nullopt;
}

bool Catalog::isUserNameTaken(const std::string& userName) const {
    // An exact, case-sensitive comparison with a fixed list.
    for (const char* taken : {"nguyenvanan", "korvel", "admin", "tranthibich"})
        if (userName == taken) return true;
    return false;
}

// Builds the name printed on a card. NFD splits accented letters into a base letter and combining
// marks, and the marks are dropped. đ and Đ do not split, so they are mapped by hand, and the rest
// is uppercased. Example: "Đỗ Thị" becomes "DO THI".
std::string cardName(const std::string& fullName) {
    QString text = QString::fromStdString(fullName).normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : text) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c == QChar(0x0111)) c = 'd';
        if (c == QChar(0x0110)) c = 'D';
        out += c;
    }
    return out.toUpper().toStdString();
}

}  // namespace backend
