/*
 * Handles the last two calls of a lead. requestOtp opens an OTP session for the lead's phone, but
 * only when the lead stands at step "4-2" and is not yet completed. confirm checks the code
 * against the stored session, then builds the opened-account answer from the services JSON saved
 * earlier. It keeps that answer in the lead and marks the lead COMPLETED, so any later requestOtp
 * is refused.
 */
#include "Finish.h"

#include <QDateTime>

#include "Values.h"

namespace backend {

Reply Finish::requestOtp(const Call& call, Lead& lead) const {
    // The refusal still carries the registration data, with an empty session id.
    if (lead.lastStep != "4-2" || lead.status == "COMPLETED")
        return envelope(call, false, "LEAD-409", "Vui lòng hoàn tất đăng ký dịch vụ trước khi ký hợp đồng",
                        registrationData(lead, lead.phone, ""));
    OtpSession session = otp_.open(lead.phone);
    const std::string id = session.id;
    // confirm checks against the session kept here, so each new request replaces the previous
    // code.
    lead.finalOtp = std::move(session);
    return envelope(call, true, "LEAD-01", kOtpSentTo + lead.phone, registrationData(lead, lead.phone, id));
}

Reply Finish::confirm(const Call& call, Lead& lead) const {
    BodyReader body(call.json);
    const std::string sessionId = body.text("sessionToConfirmed");
    const std::string otp = body.text("otp");
    // A body missing either field is answered as a bad request before any OTP check.
    if (!body.ok()) return badRequest(call);
    Reply failure;
    if (!otp_.check(call, lead.finalOtp, sessionId, otp, failure)) return failure;

    const Json services = lead.services.value_or(Json::object());
    // A card counts only when isRegisterCard is the boolean true; a missing or non-boolean value
    // means no card.
    const bool card = services.value("isRegisterCard", Json()).is_boolean() && services["isRegisterCard"].get<bool>();
    // Home delivery is the default when isReceiveAtHome is missing or not a boolean, so
    // {"isRegisterCard": true} alone gives a home address.
    const bool atHome = !services.value("isReceiveAtHome", Json()).is_boolean() || services["isReceiveAtHome"].get<bool>();
    // An empty fee reads as 0; std::stoll throws on text that does not start with a number.
    const long long fee = std::stoll(lead.accountFee.empty() ? "0" : lead.accountFee);
    // The branch the customer chose on the services page, whether or not a card is collected there.
    const std::optional<Branch> branch = catalog_.branch(services.value("receiveCardBranchCode", ""));
    // A branch code that the catalog does not know falls back to the address the client sent.
    const std::string branchAddress = branch ? branch->address : services.value("receiveCardBranchAddress", "");
    std::string homeAddress;
    if (card && atHome) {
        homeAddress = services.value("receiveAtHomeDetail", "") + ", " + services.value("receiveAtHomeWards", "") + ", " +
                      services.value("receiveAtHomeDistrict", "") + ", " + services.value("receiveAtHomeProvince", "");
    }
    // For example "FT" + "250101" + "12345678": the date as yyMMdd, then eight random digits.
    const std::string transactionId = "FT" + now("yyMMdd") + randomDigits(8);
    // A positive fee gives a virtual account number built from the lead id, HOLD status and a time
    // seven days from now; with a fee of 0 those fields are empty and the status is ACTIVE.
    Json data{{"code", "00"},
              {"message", "Mở tài khoản thành công"},
              {"status", "SUCCESS"},
              {"cif", "20" + std::to_string(lead.id)},
              {"accountNumber", lead.accountNumber.empty() ? ownAccountNumber(lead) : lead.accountNumber},
              {"debitCardNumber", card ? "9704 68** **** " + randomDigits(4) : ""},
              {"vekUserName", services.value("userNameRegisterZuv", "")},
              {"vekReason", ""},
              {"fee", formatAmount(fee)},
              {"registerFATCAStatus", "SUCCESS"},
              {"updateCifStatus", "SUCCESS"},
              {"vekStatus", "SUCCESS"},
              {"van", fee > 0 ? "9600" + std::to_string(lead.id) : ""},
              {"holdStatus", fee > 0 ? "HOLD" : "ACTIVE"},
              {"timeOfHolding", fee > 0 ? QDateTime::currentDateTime().addDays(7).toString("HH:mm dd/MM/yyyy").toStdString() : ""},
              {"accountNumberTransactionId", transactionId},
              {"sessionId", randomHex(8)},
              {"fullName", lead.identity.fullName},
              {"cardName", card ? catalog_.cardTitle(services.value("cardRegister", "")) : ""},
              {"addressBranch", branchAddress},
              {"addressReceiveCard", homeAddress}};
    // Stores the generated number in the lead, so that an existing number is reused the next time
    // the answer is built.
    if (lead.accountNumber.empty()) lead.accountNumber = data["accountNumber"].get<std::string>();
    lead.status = "COMPLETED";
    lead.opened = data;
    lead.updatedDate = now();
    return envelope(call, true, "00", "Mở tài khoản thành công", std::move(data));
}

}  // namespace backend
