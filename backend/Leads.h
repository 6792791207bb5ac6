#pragma once
// The onboarding records ("leads") the back end keeps, their one-time-code sessions and the
// helpers every step uses to read and move a lead.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Call.h"
#include "Catalog.h"

namespace backend {

struct OtpSession {
    std::string id;
    std::chrono::steady_clock::time_point expires;
    int attempts = 0;
    std::string phone;  // the phone typed when the code was sent
};

struct Lead {
    std::int64_t id = 0;
    std::string pid, phone, phoneT24;
    bool existingCustomer = false, hasMobileApp = false;
    std::string type = "NORMAL", lastStep, status = "NEW";
    std::optional<OtpSession> registrationOtp, finalOtp;
    std::string token;
    Identity identity;
    std::vector<Json> offers;
    std::int64_t reservationId = 0;
    std::string accountNumber, accountFee = "0";
    bool accountIsPhone = false;  // the account number chosen is the phone number
    bool front = false, back = false, liveness = false;
    std::optional<Json> personal, services;
    std::string createdDate, updatedDate;
    std::optional<Json> opened;
};

// The start of the message of an answer that sent a code.
inline constexpr const char* kOtpSentTo = "Mã OTP đã được gửi đến số điện thoại ";

// Moves `lead` to `lastStep` when that is further along (a lead never moves back).
void touch(Lead& lead, const std::string& lastStep);
// The screen name of a last step, as the lead answers show it.
std::string stepName(const std::string& step);
// The account number a lead gets when it chose no special one.
std::string ownAccountNumber(const Lead& lead);
// A new phone for the lead; an account numbered after the phone follows it.
void setPhone(Lead& lead, const std::string& phone);
// The payload of the registration answers and of the final code request.
Json registrationData(const Lead& lead, const std::string& phoneInput, const std::string& session);

class LeadBook {
public:
    explicit LeadBook(const Catalog& catalog) : catalog_(catalog) {}

    // The lead whose bearer token `authorization` carries ("Bearer <token>").
    Lead* byToken(const std::string& authorization);
    Lead* byPid(const std::string& pid);
    // A new lead for `pid`, filled from what the catalog knows of that customer.
    Lead& create(const std::string& pid, const std::string& phone);

private:
    const Catalog& catalog_;
    std::map<std::string, Lead> leads_;  // by identity-document number
    std::int64_t nextId_ = 10'000'245;
};

// One-time codes: this back end's fixed code, how long a session lives and how many tries it allows.
class OtpDesk {
public:
    struct Settings {
        std::string otp = "123456";
        std::chrono::seconds otpLifetime{180};
        int otpAttempts = 5;
    };

    explicit OtpDesk(Settings settings) : settings_(std::move(settings)) {}

    OtpSession open(const std::string& phone) const;
    // Checks a code against a session; fills `failure` and may end the session.
    bool check(const Call& call, std::optional<OtpSession>& session, const std::string& sessionId,
               const std::string& otp, Reply& failure) const;

private:
    Settings settings_;
};

}  // namespace backend
