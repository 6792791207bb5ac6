#pragma once
// The last step: the code that signs the contract and its confirmation, which opens the account.
#include "Call.h"
#include "Catalog.h"
#include "Leads.h"

namespace backend {

class Finish {
public:
    Finish(const Catalog& catalog, const OtpDesk& otp) : catalog_(catalog), otp_(otp) {}

    Reply requestOtp(const Call& call, Lead& lead) const;
    Reply confirm(const Call& call, Lead& lead) const;

private:
    const Catalog& catalog_;
    const OtpDesk& otp_;
};

}  // namespace backend
