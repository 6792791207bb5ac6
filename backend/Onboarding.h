#pragma once
// The onboarding back end's behaviour, independent of the HTTP server: routes each call to the
// handlers of its step, under one lock over the leads they share.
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

private:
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
};

}  // namespace backend
