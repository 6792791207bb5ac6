#pragma once
// Step four: the lead as the personal-details and services screens read it, their submissions,
// and the lists they choose from (provinces, card offers, referrers).
#include "Call.h"
#include "Catalog.h"
#include "Leads.h"

namespace backend {

class StepFour {
public:
    explicit StepFour(const Catalog& catalog) : catalog_(catalog) {}

    Reply leadForPersonalDetails(const Call& call, Lead& lead) const;
    Reply leadForServices(const Call& call, Lead& lead) const;
    Reply cardOffers(const Call& call) const;
    Reply referrer(const Call& call) const;
    Reply provinces(const Call& call) const;
    Reply submitPersonalDetails(const Call& call, Lead& lead) const;
    Reply submitServices(const Call& call, Lead& lead) const;

private:
    // The lead as the personal-details screen reads it; the services answer builds on it.
    Json personalDetails(const Lead& lead) const;

    const Catalog& catalog_;
};

}  // namespace backend
