#pragma once
// The back end's reference data: the administrative tree with the bank's branches, the card
// offers, the referrers and the identities its document reader "recognises".
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace backend {

using Json = nlohmann::ordered_json;

struct Place {
    std::string provinceName, provinceCode;
    std::string districtName, districtCode;
    std::string wardName, wardCode;
};

struct Branch {
    std::string name, code, address;
    std::string provinceName, provinceCode, districtName, districtCode;
};

struct Identity {
    std::string pid;
    std::string fullName;  // as printed, with diacritics
    std::string gender;    // "0" male, "1" female
    std::string dob;       // dd/MM/yyyy
    std::string street;    // house number and street
    Place residence;
    std::string home;      // place of origin
    std::string issueDate, expiryDate, issuePlace;
};

// Seeded records that drive the lead codes.
struct KnownCustomer {
    std::string pid;
    std::string phone;        // phone of an existing lead ("" when none)
    std::string phoneT24;     // phone held by core banking for an existing customer ("" when none)
    bool hasMobileApp = false;
};

class Catalog {
public:
    static const Catalog& instance();

    // The province tree in the answer shape; branch lists only when `withBranches`.
    const Json& provinces(bool withBranches) const { return withBranches ? provincesWithBranches_ : provincesPlain_; }
    const Json& cards() const { return cards_; }
    std::optional<Json> referrer(const std::string& code) const;

    // A place by its three codes, when they belong together.
    std::optional<Place> place(const std::string& provinceCode, const std::string& districtCode,
                               const std::string& wardCode) const;
    std::optional<Branch> branch(const std::string& code) const;
    bool isCardType(const std::string& cardType) const;
    std::string cardTitle(const std::string& cardType) const;
    std::vector<std::string> cardImageNames() const;

    Identity identity(const std::string& pid) const;
    std::optional<KnownCustomer> knownCustomer(const std::string& pid) const;
    bool isUserNameTaken(const std::string& userName) const;

private:
    Catalog();

    std::vector<Place> places_;
    std::vector<Branch> branches_;
    Json provincesPlain_, provincesWithBranches_, cards_, referrers_;
};

// "Nguyễn Văn An" -> "NGUYEN VAN AN": the name as embossed on a card.
std::string cardName(const std::string& fullName);

}  // namespace backend
