/*
 * Keeps the onboarding records ("leads") and their one-time-code sessions. Free helpers move a
 * lead's step forward, name steps, derive account numbers and build the registration payload.
 * LeadBook stores leads by identity-document number, creates them from catalog data and finds them
 * by bearer token. OtpDesk opens a code session with a random id and an expiry, and checks a
 * submitted code against it, ending the session on success, on expiry or after too many wrong
 * codes.
 */
#include "Leads.h"

#include <algorithm>
#include <array>

#include "Values.h"

namespace backend {
namespace {

// The order in which a lead moves.
const std::array<const char*, 9> kSteps = {"", "1", "2", "3-0", "3-1", "3-2", "3-3", "4-1", "4-2"};

}  // namespace

void touch(Lead& lead, const std::string& lastStep) {
    // A step's index in kSteps; a step not in the list gets 9, which ranks after "4-2".
    const auto position = [](const std::string& step) {
        return std::find(kSteps.begin(), kSteps.end(), step) - kSteps.begin();
    };
    // Only a later step moves the lead: at "3-1" (index 4), "2" (index 2) is ignored and "3-3"
    // (index 6) is kept. updatedDate changes in either case.
    if (position(lastStep) > position(lead.lastStep)) lead.lastStep = lastStep;
    lead.updatedDate = now();
}

std::string stepName(const std::string& step) {
    if (step == "1") return "Xác thực OTP";
    if (step == "2") return "Chọn số tài khoản";
    if (step == "3-0" || step == "3-1") return "Chụp giấy tờ tùy thân";
    if (step == "3-2" || step == "3-3") return "Xác thực khuôn mặt";
    if (step == "4-1") return "Thông tin cá nhân";
    if (step == "4-2") return "Đăng ký dịch vụ";
    return "Đăng ký";
}

// With id 10'000'245 this gives "109010000245".
std::string ownAccountNumber(const Lead& lead) { return "1090" + std::to_string(lead.id); }

void setPhone(Lead& lead, const std::string& phone) {
    lead.phone = phone;
    // The account follows the phone only while the chosen account number is the phone itself.
    if (lead.accountIsPhone) lead.accountNumber = phone;
}

Json registrationData(const Lead& lead, const std::string& phoneInput, const std::string& session) {
    return Json{{"jwt", ""},
                {"sessionToConfirmed", session},
                {"phoneInput", phoneInput},
                {"phoneDB", maskPhone(lead.phone)},
                {"phoneT24", lead.existingCustomer ? maskPhone(lead.phoneT24) : phoneInput},
                {"lastStep", lead.lastStep},
                {"type", lead.type},
                {"showData", false}};
}

Lead* LeadBook::byToken(const std::string& authorization) {
    const std::string prefix = "Bearer ";
    // rfind from position 0 tests for the prefix only, matching case as written.
    if (authorization.rfind(prefix, 0) != 0) return nullptr;
    const std::string token = authorization.substr(prefix.size());
    // Together with the empty-token check below, "Bearer " alone never matches a lead that has no
    // token yet.
    if (token.empty()) return nullptr;
    // Every stored lead is scanned.
    for (auto& [pid, lead] : leads_)
        if (!lead.token.empty() && sameSecret(lead.token, token)) return &lead;
    return nullptr;
}

Lead* LeadBook::byPid(const std::string& pid) {
    const auto it = leads_.find(pid);
    return it == leads_.end() ? nullptr : &it->second;
}

Lead& LeadBook::create(const std::string& pid, const std::string& phone) {
    Lead lead;
    // Ids are handed out in order, starting from nextId_'s initial value.
    lead.id = nextId_++;
    lead.pid = pid;
    lead.phone = phone;
    lead.identity = catalog_.identity(pid);
    if (const auto known = catalog_.knownCustomer(pid)) {
        lead.phoneT24 = known->phoneT24;
        // A catalog customer counts as existing only when it has a core-system phone.
        lead.existingCustomer = !known->phoneT24.empty();
        lead.hasMobileApp = known->hasMobileApp;
        if (!known->phone.empty()) lead.phone = known->phone;
    }
    lead.createdDate = lead.updatedDate = now();
    // A lead already stored under the same pid is replaced.
    return leads_[pid] = std::move(lead);
}

OtpSession OtpDesk::open(const std::string& phone) const {
    // The session starts with no attempts and expires otpLifetime (180 s by default) from now on
    // the steady clock.
    return OtpSession{randomHex(16), std::chrono::steady_clock::now() + settings_.otpLifetime, 0, phone};
}

bool OtpDesk::check(const Call& call, std::optional<OtpSession>& session, const std::string& sessionId,
                    const std::string& otp, Reply& failure) const {
    // The checks run in a fixed order, so a missing or mismatched session is reported before
    // expiry or a wrong code.
    if (!session || !sameSecret(session->id, sessionId)) {
        failure = envelope(call, false, "OTP-03", "Phiên xác thực không hợp lệ, vui lòng gửi lại mã OTP");
        return false;
    }
    if (std::chrono::steady_clock::now() > session->expires) {
        session.reset();
        failure = envelope(call, false, "OTP-02", "Mã OTP đã hết hiệu lực, vui lòng gửi lại mã OTP");
        return false;
    }
    if (!sameSecret(otp, settings_.otp)) {
        // With five allowed attempts, the fifth wrong code drops the session, and the next try
        // gets OTP-03.
        if (++session->attempts >= settings_.otpAttempts) session.reset();
        failure = envelope(call, false, "OTP-01", "Mã OTP không chính xác, vui lòng thử lại");
        return false;
    }
    // A code that matched is dropped with its session, so it cannot confirm a second time.
    session.reset();
    return true;
}

}  // namespace backend
