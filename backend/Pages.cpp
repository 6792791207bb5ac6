/*
 * Builds the answers that are not JSON: a contract page filled from a lead's identity and
 * services, a card picture looked up by file name, and the fixed tutorial page and partner logo.
 */
#include "Pages.h"

#include "Values.h"

namespace backend {

Reply Pages::contract(const Call& call) const {
    // The token comes in the query rather than a header, so it is given the "Bearer " prefix that
    // the lead book looks tokens up with. When no lead matches, the answer is the session-expired
    // page with status 401.
    Lead* lead = leads_.byToken("Bearer " + queryValue(call, "token"));
    if (!lead) return Reply{401, "text/html; charset=utf-8", Artwork::sessionExpiredPage()};
    const Identity& id = lead->identity;
    const Json services = lead->services.value_or(Json::object());
    // A card title is shown only when isRegisterCard is a JSON boolean set to true. A missing,
    // null or non-boolean value counts as no card, and the title is then empty.
    const bool card = services.value("isRegisterCard", Json()).is_boolean() && services["isRegisterCard"].get<bool>();
    ContractFields fields{id.fullName,
                          id.pid,
                          id.dob,
                          id.issueDate,
                          id.issuePlace,
                          id.street + ", " + id.residence.wardName + ", " + id.residence.districtName + ", " +
                              id.residence.provinceName,
                          lead->phone,
                          lead->accountNumber.empty() ? ownAccountNumber(*lead) : lead->accountNumber,
                          card ? catalog_.cardTitle(services.value("cardRegister", "")) : "",
                          now("dd/MM/yyyy")};
    return Reply{200, "text/html; charset=utf-8", Artwork::contractPage(fields)};
}

Reply Pages::cardImage(const Call& call) const {
    if (auto image = artwork_.cardImage(queryValue(call, "fileName"))) return Reply{200, "image/png", *image};
    return Reply{404, "text/plain; charset=utf-8", "Không tìm thấy hình ảnh"};
}

Reply Pages::tutorial() const { return Reply{200, "text/html; charset=utf-8", Artwork::tutorialPage()}; }

Reply Pages::partnerLogo() const { return Reply{200, "image/png", artwork_.partnerLogo()}; }

}  // namespace backend
