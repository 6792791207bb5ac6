#pragma once
// Pictures and pages the back end serves besides its JSON answers. The pictures are painted
// once at start-up (on the thread that owns the QGuiApplication) and then only read.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct ContractFields {
    std::string fullName, pid, dob, issueDate, issuePlace, address, phone, accountNumber, cardName, date;
};

class Artwork {
public:
    explicit Artwork(const std::vector<std::string>& cardImageNames);

    std::optional<std::string> cardImage(const std::string& fileName) const;
    const std::string& partnerLogo() const { return partnerLogo_; }

    static std::string contractPage(const ContractFields& fields);
    static std::string tutorialPage();
    static std::string sessionExpiredPage();

private:
    std::map<std::string, std::string> cardImages_;
    std::string partnerLogo_;
};

}  // namespace backend
