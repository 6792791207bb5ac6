#pragma once
// The onboarding back end's behaviour, independent of the HTTP server: routes each call to the
// handlers of its step, under one lock over the leads they share. A liveness video is checked outside
// that lock: the other calls go on meanwhile.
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
#include "StepFour.h"

namespace backend {

class Artwork;

class Onboarding {
public:
    struct Settings {
        OtpDesk::Settings otp;
        CaptureUploads::Limits uploads;
    };

    Onboarding(Settings settings, const Artwork& artwork);

    Reply handle(const Call& call);
    // The answer to a request the server refused while reading it, for being larger than it takes.
    Reply oversized(const Call& call) const;

    // Runs as each liveness video check starts, outside the lock; for test hooks.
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
    std::function<void()> videoCheckStarts_;
};

}  // namespace backend
