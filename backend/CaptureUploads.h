#pragma once
// Step three: the photographs of both sides of the identity document and the liveness video.
#include "Call.h"
#include "Leads.h"

namespace backend {

class CaptureUploads {
public:
    Reply front(const Call& call, Lead& lead) const;
    Reply back(const Call& call, Lead& lead) const;
    Reply liveness(const Call& call, Lead& lead) const;
};

}  // namespace backend
