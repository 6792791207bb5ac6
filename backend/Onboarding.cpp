/*
 * Routes the onboarding flow's HTTP calls to the handlers of each stage: registration, account
 * number, capture uploads, step four, finish and static pages. Public routes match an exact method
 * and normalized path. Private routes sit under one prefix and need a bearer token that names a
 * lead. One mutex serializes every route except the liveness upload. That upload checks the lead
 * under the lock, checks its video outside the lock in a bounded number of slots, then locks again
 * and looks the lead up afresh.
 */
#include "Onboarding.h"

#include "Artwork.h"

namespace backend {
namespace {

// Stripped from the path before the private route names are matched.
const char* const kPrivatePrefix = "/user-api/lead-auth/private/api/";
const char* const kLivenessPath = "/user-api/lead-auth/private/api/pid/liveness";
const char* const kSessionExpired = "Phiên làm việc đã hết hạn, vui lòng thực hiện lại";

}  // namespace

// otp_ takes the one-time-code settings by move; pages_ is given the lead book, the catalog and
// the artwork.
Onboarding::Onboarding(Settings settings, const Artwork& artwork)
    : otp_(std::move(settings.otp)), captureUploads_(settings.uploads), pages_(leads_, catalog_, artwork) {
    // A lead left after the liveness check, so that resuming can be tried at once.
    Lead& lead = leads_.create("079090001234", "0912345678");
    // The seeded lead has captured both sides of its card and passed liveness. touch cannot move
    // it back before "3-3", so its next stage is personal details ("4-1"). Because its account
    // number is its phone, a later setPhone also changes the account.
    lead.status = "IN_PROGRESS";
    lead.accountNumber = "0912345678";
    lead.accountIsPhone = true;
    lead.reservationId = 88'001;
    lead.front = lead.back = lead.liveness = true;
    lead.lastStep = "3-3";
}

Reply Onboarding::handle(const Call& call) {
    struct Route {
        const char* method;
        const char* path;
        Reply (*handle)(Onboarding&, const Call&);
    };
    // Built once on the first call; the lambdas capture nothing, so they convert to plain function
    // pointers.
    static const Route routes[] = {
        {"GET", "/user-api/static/province/find-all", [](Onboarding& o, const Call& c) { return o.stepFour_.provinces(c); }},
        {"GET", "/user-api/lead-auth/public/api/card/images", [](Onboarding& o, const Call& c) { return o.pages_.cardImage(c); }},
        {"GET", "/contract", [](Onboarding& o, const Call& c) { return o.pages_.contract(c); }},
        {"GET", "/tutorial", [](Onboarding& o, const Call&) { return o.pages_.tutorial(); }},
        {"GET", "/media/partner-logo.png", [](Onboarding& o, const Call&) { return o.pages_.partnerLogo(); }},
        {"POST", "/user-api/lead-auth/public/api/register",
         [](Onboarding& o, const Call& c) { return o.registration_.registerLead(c, false); }},
        {"POST", "/user-api/lead-auth/public/api/update-phone",
         [](Onboarding& o, const Call& c) { return o.registration_.registerLead(c, true); }},
        {"POST", "/user-api/lead-auth/public/api/confirmOTP", [](Onboarding& o, const Call& c) { return o.registration_.confirm(c); }},
    };

    // Routes are compared with the normalized path, not the raw one.
    const std::string path = normalizedPath(call.path);
    // Liveness is dispatched before the lock is taken because it locks and unlocks the mutex
    // itself, around its long video check.
    if (call.method == "POST" && path == kLivenessPath) return liveness(call);
    std::lock_guard lock(mutex_);
    // The first route whose method and path both match handles the call.
    for (const Route& route : routes)
        if (call.method == route.method && path == route.path) return route.handle(*this, call);
    if (path.rfind(kPrivatePrefix, 0) == 0) {
        // Falls through to 404 when no private route has that name.
        if (auto reply = handlePrivate(call, path.substr(std::char_traits<char>::length(kPrivatePrefix)))) return *reply;
    }
    return envelope(call, false, "REQ-404", "Không tìm thấy dịch vụ yêu cầu", Json::object(), 404);
}

Reply Onboarding::liveness(const Call& call) {
    {
        std::lock_guard lock(mutex_);
        // A lead is refused here, before it takes a video slot, so a refused call never holds one
        // of the limited slots.
        const Lead* lead = leads_.byToken(call.authorization);
        if (!lead) return envelope(call, false, "AUTH-401", kSessionExpired, Json::object(), 401);
        if (auto refusal = captureUploads_.livenessRefusal(call, *lead)) return *refusal;
    }
    // Waits at most kVideoCheckWait for a free slot, then answers busy.
    const std::optional<Slots::Ticket> place = videoChecks_.take(kVideoCheckWait);
    if (!place) return captureUploads_.livenessBusy(call, kMostVideoChecksAtOnce);
    if (videoCheckStarts_) videoCheckStarts_();
    // The mutex is not held here, so other calls proceed while the video is checked.
    const std::optional<VideoFault> fault = captureUploads_.checkVideo(call);
    // The lead is looked up again: the book may have changed while the video was checked.
    std::lock_guard lock(mutex_);
    Lead* lead = leads_.byToken(call.authorization);
    if (!lead) return envelope(call, false, "AUTH-401", kSessionExpired, Json::object(), 401);
    return captureUploads_.livenessVerdict(call, *lead, fault);
}

Reply Onboarding::oversized(const Call& call) const {
    // The capture uploads get the first chance to answer an oversized body; any other route gets a
    // generic 413.
    if (auto reply = captureUploads_.oversized(call)) return *reply;
    return envelope(call, false, "REQ-413", "Dữ liệu gửi lên quá lớn", Json::object(), 413);
}

std::optional<Reply> Onboarding::handlePrivate(const Call& call, const std::string& name) {
    struct Route {
        const char* method;
        const char* name;
        Reply (*handle)(Onboarding&, const Call&, Lead&);
    };
    static const Route routes[] = {
        {"POST", "search/special-account", [](Onboarding& o, const Call& c, Lead& l) { return o.accountNumber_.search(c, l); }},
        {"POST", "select/special-account", [](Onboarding& o, const Call& c, Lead& l) { return o.accountNumber_.select(c, l); }},
        {"POST", "un-selected/special-account",
         [](Onboarding& o, const Call& c, Lead& l) { return o.accountNumber_.release(c, l); }},
        {"POST", "pid/front", [](Onboarding& o, const Call& c, Lead& l) { return o.captureUploads_.front(c, l); }},
        {"POST", "pid/back", [](Onboarding& o, const Call& c, Lead& l) { return o.captureUploads_.back(c, l); }},
        {"GET", "get-lead", [](Onboarding& o, const Call& c, Lead& l) { return o.stepFour_.leadForPersonalDetails(c, l); }},
        {"GET", "leadInfo", [](Onboarding& o, const Call& c, Lead& l) { return o.stepFour_.leadForServices(c, l); }},
        {"GET", "cardInfo", [](Onboarding& o, const Call& c, Lead&) { return o.stepFour_.cardOffers(c); }},
        {"GET", "daoInfo", [](Onboarding& o, const Call& c, Lead&) { return o.stepFour_.referrer(c); }},
        {"POST", "additional/information",
         [](Onboarding& o, const Call& c, Lead& l) { return o.stepFour_.submitPersonalDetails(c, l); }},
        {"POST", "stepFourSubmit", [](Onboarding& o, const Call& c, Lead& l) { return o.stepFour_.submitServices(c, l); }},
        {"POST", "registerOTP", [](Onboarding& o, const Call& c, Lead& l) { return o.finish_.requestOtp(c, l); }},
        {"POST", "confirmOTP", [](Onboarding& o, const Call& c, Lead& l) { return o.finish_.confirm(c, l); }},
    };
    for (const Route& route : routes) {
        // The token is looked up only after a route matches. An unknown name therefore gives 404
        // even without a token, while a known name with a missing or unknown token gives 401.
        if (call.method != route.method || name != route.name) continue;
        Lead* lead = leads_.byToken(call.authorization);
        if (!lead) return envelope(call, false, "AUTH-401", kSessionExpired, Json::object(), 401);
        // The handler gets the stored lead itself and may change it, since the mutex is held.
        return route.handle(*this, call, *lead);
    }
    return std::nullopt;
}

}  // namespace backend
