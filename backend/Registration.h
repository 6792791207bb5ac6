#pragma once
// Step one and its code: registering a lead (or changing its phone) and confirming the code,
// which hands out the bearer token.
#include "Call.h"
#include "Leads.h"

namespace backend {

class Registration {
public:
    Registration(LeadBook& leads, const OtpDesk& otp) : leads_(leads), otp_(otp) {}

    Reply registerLead(const Call& call, bool changePhone);
    Reply confirm(const Call& call);

private:
    LeadBook& leads_;
    const OtpDesk& otp_;
};

}  // namespace backend
