#include "apis/CallFailure.h"

#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "helpers/ToastHelper.h"
#include "platform/Console.h"

namespace ekyc {

namespace {

// For an answer other than 200 the customer has been told (the server's words, or the step service's
// generic message) before ApiError is thrown.
bool isShownToUser(const std::exception& failure) { return dynamic_cast<const ApiError*>(&failure) != nullptr; }

}  // namespace

void reportCallFailure(const std::exception& failure) {
    Console::print(QString::fromUtf8(failure.what()));
    if (!isShownToUser(failure)) ToastHelper::show(QString::fromUtf8(ApiHelper::kGenericError));
}

}  // namespace ekyc
