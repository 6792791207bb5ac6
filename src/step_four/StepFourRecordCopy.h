#pragma once
// Step four's records on both sides, and copying members between them by tables.
#include <cstddef>

#include "apis/models/request/FourPointOneRequestModel.h"
#include "apis/models/request/FourPointTwoRequestModel.h"
#include "apis/models/response/LeadInfoResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel41.h"

namespace ekyc::step_four {

using Lead41 = LeadInfoResponseModel41::Data;
using Lead42 = LeadInfoResponseModel::Data;
using Request41 = FourPointOneRequestModel;
using Request42 = FourPointTwoRequestModel;

// One member of `To` taken from one member of `From`.
template <class To, class From, class Value>
struct Copy {
    Value To::*to;
    Value From::*from;
};
// Copies every member of the table.
template <class To, class From, class Value, std::size_t N>
void copyAll(To& to, const From& from, const Copy<To, From, Value> (&table)[N]) {
    for (const auto& c : table) to.*c.to = from.*c.from;
}

}  // namespace ekyc::step_four
