#pragma once
// How every step service turns a response into its answer model.
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/models/JsonFields.h"
#include "helpers/ToastHelper.h"

namespace ekyc {

// Status 200: the model, whatever the envelope says. Otherwise the black toast and ApiError.
template <class Model>
Model readStepAnswer(const ApiResponse& response) {
    if (response.statusCode == 200) return Model::fromJson(decodeJsonObject(response.bodyBytes));
    const QString message = QString::fromUtf8(ApiHelper::kGenericError);
    ToastHelper::show(message);
    throw ApiError(message);
}

}  // namespace ekyc
