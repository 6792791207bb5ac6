#pragma once
// The onboarding back end's behaviour, independent of the HTTP server: routes each call to the
// handlers of its step, under one lock over the leads they share. A liveness video is checked outside
// that lock: the other calls go on meanwhile.
#include <chrono>
#include <functional>
#include <mutex>

#include "AccountNumber.h"
#include "CaptureUploads.h"
#include "Call.h"
#include "Catalog.h"
#include "Finish.h"
#include "Leads.h"
#include "Pages.h"
#include "Registration.h"
#include "Slots.h"
#include "StepFour.h"

namespace backend {

class Artwork;

class Onboarding {
public:
    struct Settings {
        OtpDesk::Settings otp;
        CaptureUploads::Limits uploads;
    };

    // Two videos are checked at once at most: each may decode up to eight pictures of the largest side.
    // Another waits five seconds for a place at most (a check takes well under a second), holding one
    // of the server's threads meanwhile, and is then answered that the system is busy.
    static constexpr int kMostVideoChecksAtOnce = 2;
    static constexpr std::chrono::seconds kVideoCheckWait{5};

    Onboarding(Settings settings, const Artwork& artwork);

    Reply handle(const Call& call);
    // The answer to a request the server refused while reading it, for being larger than it takes.
    Reply oversized(const Call& call) const;

    // Runs as each liveness video check starts, holding its place, outside the lock; for test hooks.
    void setVideoCheckStarts(std::function<void()> hook) { videoCheckStarts_ = std::move(hook); }

private:
    Reply liveness(const Call& call);

    // Calls under the private prefix; each needs the lead of its bearer token.
    std::optional<Reply> handlePrivate(const Call& call, const std::string& name);

    const Catalog& catalog_ = Catalog::instance();
    std::mutex mutex_;
    LeadBook leads_{catalog_};
    OtpDesk otp_;
    Registration registration_{leads_, otp_};
    AccountNumber accountNumber_;
    CaptureUploads captureUploads_;
    StepFour stepFour_{catalog_};
    Finish finish_{catalog_, otp_};
    Pages pages_;
    Slots videoChecks_{kMostVideoChecksAtOnce};
    std::function<void()> videoCheckStarts_;
};

}  // namespace backend
