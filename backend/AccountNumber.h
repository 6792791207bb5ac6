#pragma once
// Step two: searching special account numbers, holding one, or going back to an ordinary one.
#include "Call.h"
#include "Leads.h"

namespace backend {

class AccountNumber {
public:
    Reply search(const Call& call, Lead& lead) const;
    Reply select(const Call& call, Lead& lead) const;
    Reply release(const Call& call, Lead& lead) const;
};

}  // namespace backend
