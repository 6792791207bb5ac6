#pragma once
// What the back end serves besides JSON answers: the contract page, the card pictures, the
// tutorial page and the partner logo.
#include "Artwork.h"
#include "Call.h"
#include "Catalog.h"
#include "Leads.h"

namespace backend {

class Pages {
public:
    Pages(LeadBook& leads, const Catalog& catalog, const Artwork& artwork)
        : leads_(leads), catalog_(catalog), artwork_(artwork) {}

    // The contract of the lead whose token is in the query.
    Reply contract(const Call& call) const;
    Reply cardImage(const Call& call) const;
    Reply tutorial() const;
    Reply partnerLogo() const;

private:
    LeadBook& leads_;
    const Catalog& catalog_;
    const Artwork& artwork_;
};

}  // namespace backend
