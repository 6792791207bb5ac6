// Decodes an arbitrary body and reads it with every answer model, as it stands and as the
// payload of an envelope. Anything but a model or JsonReadError is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apis/models/JsonFields.h"
#include "apis/models/response/BaseResponseModel.h"
#include "apis/models/response/CaptureBackResponseModel.h"
#include "apis/models/response/CaptureFrontResponseModel.h"
#include "apis/models/response/CaptureLivenessResponseModel.h"
#include "apis/models/response/CardInfoResponseModel.h"
#include "apis/models/response/DAOResponseModel.h"
#include "apis/models/response/FinishResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel41.h"
#include "apis/models/response/ProvinceResponseModel.h"
#include "apis/models/response/SearchSpecialAccountResponseModel.h"
#include "apis/models/response/SelectAccountResponseModel.h"
#include "apis/models/response/StepOneConfirmOTPResponseModel.h"
#include "apis/models/response/StepOneResponseModel.h"
#include "apis/models/response/StepTwoUnSelectSpecialAccountResponseModal.h"

namespace {

using namespace ekyc;

// Reads the map as Model and serializes it back. Only JsonReadError is swallowed, so any other
// exception escapes and the fuzzer reports it.
template <class Model>
void readOne(const Json& map) {
    try {
        const Model model = Model::fromJson(map);
        (void)model.toJson().dump();
    } catch (const JsonReadError&) {
    }
}

// Every model reads the same map independently, so one model rejecting it does not stop the
// others.
void readAll(const Json& map) {
    readOne<BaseResponseModel>(map);
    readOne<StepOneResponseModel>(map);
    readOne<StepOneConfirmOTPResponseModel>(map);
    readOne<SearchSpecialAccountResponseModel>(map);
    readOne<SelectAccountResponseModel>(map);
    readOne<StepTwoUnSelectSpecialAccountResponseModal>(map);
    readOne<CaptureFrontResponseModel>(map);
    readOne<CaptureBackResponseModel>(map);
    readOne<CaptureLivenessResponseModel>(map);
    readOne<LeadInfoResponseModel41>(map);
    readOne<LeadInfoResponseModel>(map);
    readOne<CardInfoResponseModel>(map);
    readOne<DAOResponseModel>(map);
    readOne<ProvinceResponseModel>(map);
    // FinishResponseModel is checked the same way but serialized through toJsonString.
    try {
        (void)FinishResponseModel::fromJson(map).toJsonString();
    } catch (const JsonReadError&) {
    }
}

}  // namespace

// Bytes that do not decode to a JSON object end the run at once. A decoded object is read directly
// and then again wrapped as the data of an envelope.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json map;
    try {
        // The view covers exactly size bytes, so the input needs no terminator.
        map = decodeJsonObject(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const JsonReadError&) {
        return 0;
    }
    readAll(map);
    // The same object as a payload reaches the readers of every "data" class.
    readAll(Json{{"status", "SUCCESS"}, {"code", "00"}, {"message", ""}, {"path", "/p"}, {"requestId", "r"}, {"data", map}});
    return 0;
}
