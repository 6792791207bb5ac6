#include "apis/PrintedMembers.h"

#include <QHash>
#include <QString>

namespace ekyc {
namespace {

using Print = PrintedMembers::Print;

// Every name here is a member of a request or answer model or a query parameter of the module's
// addresses. The customer's own data (numbers, names, dates, addresses, e-mail, user names, the lead's
// identifiers, sessions and secrets) is left out, and so are the address codes of a customer's home:
// only the catalogue's own places are listed.
constexpr PrintedMembers::Member kMembers[] = {
    // The envelope; "message" is written for people.
    {"status", Print::asIs},
    {"code", Print::asIs},
    {"message", Print::freeText},
    {"path", Print::asIs},
    {"requestId", Print::asIs},
    {"data", Print::inner},
    // Steps, states and channels of the lead.
    {"lastStep", Print::asIs},
    {"lastStepName", Print::asIs},
    {"lastStepCode", Print::asIs},
    {"type", Print::asIs},
    {"typeNew", Print::asIs},
    {"channel", Print::asIs},
    {"partnerCode", Print::asIs},
    {"kycStatus", Print::asIs},
    {"kss1Status", Print::asIs},
    {"kss2Status", Print::asIs},
    {"caStatus", Print::asIs},
    {"holdStatus", Print::asIs},
    {"vekStatus", Print::asIs},
    {"vekReason", Print::freeText},
    {"registerFATCAStatus", Print::asIs},
    {"updateCifStatus", Print::asIs},
    // Flags.
    {"showData", Print::asIs},
    {"isPhone", Print::asIs},
    {"isEtb", Print::asIs},
    {"isUSCitizen", Print::asIs},
    {"isUseCurAddress", Print::asIs},
    {"isRegisterCard", Print::asIs},
    {"isReceiveAtHome", Print::asIs},
    {"isRegisterCardVirtual", Print::asIs},
    {"isYqmEmailExist", Print::asIs},
    {"isYqmUserNamelExist", Print::asIs},
    {"isCanRegisterCardVirtual", Print::asIs},
    // Choices made from the module's own lists of codes.
    {"uses", Print::asIs},
    {"secretQuestion", Print::asIs},
    {"range", Print::asIs},
    {"cardRegister", Print::asIs},
    // The referrer's code, in the body and in the lookup's query: a bank's code, but typed freely (any
    // ten characters), so a customer's number may come in it.
    {"daoCode", Print::freeText},
    {"daoNumber", Print::freeText},
    // Account-number offers and fees.
    {"vip3", Print::inner},
    {"vip4", Print::inner},
    {"vip5", Print::inner},
    {"vip6", Print::inner},
    {"vip7", Print::inner},
    {"vip8", Print::inner},
    {"vip9", Print::inner},
    {"vip10", Print::inner},
    {"vip11", Print::inner},
    {"vip12", Print::inner},
    {"vip13", Print::inner},
    {"vip14", Print::inner},
    {"vip15", Print::inner},
    {"onlineFeeAmount", Print::asIs},
    {"offlineFeeAmount", Print::asIs},
    {"feeCurrency", Print::asIs},
    {"vatAmount", Print::asIs},
    {"vipCode", Print::asIs},
    {"fee", Print::asIs},
    // The bank's cards.
    {"cards", Print::inner},
    {"cardType", Print::asIs},
    {"cardName", Print::asIs},
    {"title", Print::asIs},
    {"subTitle", Print::asIs},
    {"subTitleNewCard", Print::asIs},
    {"subTitleInfoCard", Print::asIs},
    {"urlImg", Print::asIs},
    {"fileName", Print::asIs},
    {"instructionLink", Print::asIs},
    {"description", Print::freeText},
    {"descriptionInfoCard", Print::freeText},
    {"descriptionNew", Print::inner},
    {"content", Print::freeText},
    // The catalogue of places and branches, and the branch chosen from it.
    {"hasBranch", Print::asIs},
    {"provinceInfos", Print::inner},
    {"provinceName", Print::asIs},
    {"provinceCode", Print::asIs},
    {"provinceType", Print::asIs},
    {"districtsInfos", Print::inner},
    {"districtName", Print::asIs},
    {"districtCode", Print::asIs},
    {"districtType", Print::asIs},
    {"wardsInfos", Print::inner},
    {"wardName", Print::asIs},
    {"wardCode", Print::asIs},
    {"wardType", Print::asIs},
    {"wardId", Print::asIs},
    {"branchInfos", Print::inner},
    {"branchName", Print::asIs},
    {"branchCode", Print::asIs},
    {"branchType", Print::asIs},
    {"branchAddress", Print::asIs},
    {"receiveCardBranchCode", Print::asIs},
    {"receiveCardBranchName", Print::asIs},
    {"receiveCardBranchAddress", Print::asIs},
    {"receiveCardBranchProvince", Print::asIs},
    {"receiveCardBranchProvinceCode", Print::asIs},
    {"receiveCardBranchDistrict", Print::asIs},
    {"receiveCardBranchDistrictCode", Print::asIs},
    {"addressBranch", Print::asIs},
};

const QHash<QString, Print>& byName() {
    static const QHash<QString, Print> table = [] {
        QHash<QString, Print> names;
        for (const PrintedMembers::Member& member : kMembers) names.insert(QString::fromLatin1(member.name), member.print);
        return names;
    }();
    return table;
}

}  // namespace

std::span<const PrintedMembers::Member> PrintedMembers::all() { return kMembers; }

std::optional<PrintedMembers::Print> PrintedMembers::of(const QString& name) {
    const auto found = byName().constFind(name);
    if (found == byName().constEnd()) return std::nullopt;
    return *found;
}

}  // namespace ekyc
