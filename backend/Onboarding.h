#pragma once
// The onboarding back end's behaviour, independent of the HTTP server: leads, OTP sessions,
// bearer tokens, account numbers, uploads, step-four data and the final account opening.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Catalog.h"

namespace backend {

struct Upload {
    std::string fieldName, fileName, contentType, content;
};

struct Call {
    std::string method;
    std::string path;  // decoded, without the query; "//" at the start as sent
    std::multimap<std::string, std::string> query;
    std::string authorization;
    std::string body;
    std::vector<Upload> uploads;
};

struct Reply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
};

// `path` with any doubled leading slashes folded into one, for matching routes.
std::string normalizedPath(std::string path);

class Artwork;

class Onboarding {
public:
    struct Settings {
        std::string otp = "123456";
        std::chrono::seconds otpLifetime{180};
        int otpAttempts = 5;
    };

    Onboarding(Settings settings, const Artwork& artwork);

    Reply handle(const Call& call);

private:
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
        bool front = false, back = false, liveness = false;
        std::optional<Json> personal, services;
        std::string createdDate, updatedDate;
        std::optional<Json> opened;
    };

    Reply registerLead(const Call& call, bool changePhone);
    Reply confirmRegistration(const Call& call);
    Reply searchSpecialAccount(const Call& call, Lead& lead);
    Reply selectSpecialAccount(const Call& call, Lead& lead);
    Reply releaseSpecialAccount(const Call& call, Lead& lead);
    Reply uploadFront(const Call& call, Lead& lead);
    Reply uploadBack(const Call& call, Lead& lead);
    Reply uploadLiveness(const Call& call, Lead& lead);
    Reply leadForPersonalDetails(const Call& call, Lead& lead);
    Reply leadForServices(const Call& call, Lead& lead);
    Reply cardOffers(const Call& call);
    Reply referrer(const Call& call);
    Reply provinces(const Call& call);
    Reply submitPersonalDetails(const Call& call, Lead& lead);
    Reply submitServices(const Call& call, Lead& lead);
    Reply requestFinalOtp(const Call& call, Lead& lead);
    Reply confirmFinal(const Call& call, Lead& lead);
    Reply contractPage(const Call& call);

    Lead* leadByToken(const std::string& authorization);
    Lead& createLead(const std::string& pid, const std::string& phone);
    OtpSession newSession() const;
    // Checks a code against a session; fills `failure` and may end the session.
    bool checkOtp(const Call& call, std::optional<OtpSession>& session, const std::string& sessionId,
                  const std::string& otp, Reply& failure);
    void touch(Lead& lead, const std::string& lastStep);
    std::string ownAccountNumber(const Lead& lead) const;
    Json registrationData(const Lead& lead, const std::string& phoneInput, const std::string& session) const;
    // The lead as the personal-details screen reads it; the services answer builds on it.
    Json personalDetails(const Lead& lead) const;

    Settings settings_;
    const Artwork& artwork_;
    const Catalog& catalog_ = Catalog::instance();
    std::mutex mutex_;
    std::map<std::string, Lead> leads_;  // by identity-document number
    std::int64_t nextId_ = 10'000'245;
};

}  // namespace backend
