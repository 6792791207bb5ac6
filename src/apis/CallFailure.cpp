#include "apis/CallFailure.h"

#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "helpers/ToastHelper.h"
#include "platform/Console.h"

namespace ekyc {

namespace {

// A step service has shown its message for an answer other than 200 before throwing ApiError.
bool isShownToUser(const std::exception& failure) { return dynamic_cast<const ApiError*>(&failure) != nullptr; }

}  // namespace

void reportCallFailure(const std::exception& failure) {
    Console::print(QString::fromUtf8(failure.what()));
    if (!isShownToUser(failure)) ToastHelper::show(QString::fromUtf8(ApiHelper::kGenericError));
}

}  // namespace ekyc
