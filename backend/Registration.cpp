/*
 * Handles step one against the shared lead book and OTP desk. registerLead checks the phone and
 * the pid, finds or creates the lead by pid, and stores a newly opened OTP session on it. confirm
 * checks that session. Unless the lead already has the app or is completed, confirm then issues a
 * new token and records step "1".
 */
#include "Registration.h"

#include "Values.h"

namespace backend {

Reply Registration::registerLead(const Call& call, bool changePhone) {
    BodyReader body(call.json);
    const std::string phone = body.text("phone");
    const std::string pid = body.text("pid");
    // channel and partnerCode are read only so that body.ok() covers them as well; their values
    // are not used.
    body.text("channel");
    body.text("partnerCode");
    if (!body.ok()) return badRequest(call);
    // For example, "0912345678" passes: ten digits starting with 0. "912345678" fails. The pid
    // must be 9 or 12 digits.
    if (phone.size() != 10 || phone[0] != '0' || !allDigits(phone))
        return envelope(call, false, "LEAD-400", "Số điện thoại không hợp lệ");
    if ((pid.size() != 9 && pid.size() != 12) || !allDigits(pid))
        return envelope(call, false, "LEAD-400", "Số CMND/CCCD không hợp lệ");

    Lead* lead = leads_.byPid(pid);
    if (changePhone) {
        if (!lead) return envelope(call, false, "LEAD-404", "Không tìm thấy thông tin đăng ký của Quý khách");
        setPhone(*lead, phone);
    } else if (!lead) {
        lead = &leads_.create(pid, phone);
    } else if (lead->phone != phone && !lead->existingCustomer) {
        Json data = registrationData(*lead, phone, "");
        return envelope(call, true, "LEAD-02", "Số CMND/CCCD đã được đăng ký với số điện thoại khác", std::move(data));
    }
    if (lead->existingCustomer) setPhone(*lead, phone);
    OtpSession session = otp_.open(phone);
    const std::string id = session.id;
    lead->registrationOtp = std::move(session);
    // For an existing customer, the message names the masked phoneT24 and the code is LEAD-09.
    // Otherwise the message names the phone as sent and the code is LEAD-01.
    const bool t24 = lead->existingCustomer;
    return envelope(call, true, t24 ? "LEAD-09" : "LEAD-01", kOtpSentTo + (t24 ? maskPhone(lead->phoneT24) : phone),
                    registrationData(*lead, phone, id));
}

Reply Registration::confirm(const Call& call) {
    BodyReader body(call.json);
    const std::string phone = body.text("phone");
    const std::string pid = body.text("pid");
    body.text("channel");
    const std::string sessionId = body.text("sessionToConfirmed");
    const std::string otp = body.text("otp");
    body.text("partnerCode");
    if (!body.ok()) return badRequest(call);
    Lead* lead = leads_.byPid(pid);
    std::optional<OtpSession> none;
    // With no lead, session binds to a local empty optional, so the same check runs. The steps
    // after the check use lead, so they rely on check refusing an empty session.
    std::optional<OtpSession>& session = lead ? lead->registrationOtp : none;
    if (session && session->phone != phone)
        return envelope(call, false, "OTP-03", "Phiên xác thực không hợp lệ, vui lòng gửi lại mã OTP");
    Reply failure;
    if (!otp_.check(call, session, sessionId, otp, failure)) return failure;

    if (lead->hasMobileApp) return envelope(call, true, "LEAD-04", "Quý khách đã sở hữu tài khoản Korvel Zuv");
    if (lead->status == "COMPLETED")
        return envelope(call, true, "LEAD-05",
                        "Quý khách đã mở tài khoản thành công tại Korvel Bank. Vui lòng đăng nhập ứng dụng "
                        "Korvel Zuv để tiếp tục sử dụng dịch vụ.");
    // A new random token replaces any earlier one. Only the status NEW moves to IN_PROGRESS; every
    // other status is kept.
    lead->token = randomHex(32);
    if (lead->status == "NEW") lead->status = "IN_PROGRESS";
    touch(*lead, "1");
    return envelope(call, true, "00", "Xác thực OTP thành công",
                    Json{{"id", lead->id},
                         {"jwt", lead->token},
                         {"sessionToConfirmed", ""},
                         {"phoneInput", phone},
                         {"phoneDB", maskPhone(lead->phone)},
                         {"phoneT24", lead->existingCustomer ? maskPhone(lead->phoneT24) : lead->phone},
                         {"lastStep", lead->lastStep},
                         {"type", lead->type},
                         {"showData", false}});
}

}  // namespace backend
