/*
 * Builds a canned final answer for the completion tests: the data object of a successful account
 * opening with no optional services, and a JSON merge patch that sets, replaces or removes its
 * members. The merged data is wrapped in the answer's outer envelope and parsed as the app's
 * finish response model would be.
 */
#pragma once
// A final answer as the back end sends it for a new account with nothing optional, with `patch`
// merged into its data.
#include <nlohmann/json.hpp>

#include "apis/models/response/FinishResponseModel.h"

namespace ekyc::test {

// With an empty object as `patch` the data stays the defaults below, so the answer shows only
// name, account and limit.
inline FinishResponseModel answerWith(const nlohmann::json& patch) {
    // Optional members such as fee, van, cardName and the addresses default to empty strings, so
    // each test names only the ones it fills.
    nlohmann::json data = {{"code", "00"},
                           {"message", "Mở tài khoản thành công"},
                           {"status", "SUCCESS"},
                           {"cif", "2001"},
                           {"accountNumber", "0912345678"},
                           {"debitCardNumber", ""},
                           {"vekUserName", ""},
                           {"vekReason", ""},
                           {"fee", ""},
                           {"registerFATCAStatus", "SUCCESS"},
                           {"updateCifStatus", "SUCCESS"},
                           {"vekStatus", "SUCCESS"},
                           {"van", ""},
                           {"holdStatus", "ACTIVE"},
                           {"timeOfHolding", ""},
                           {"accountNumberTransactionId", "FT2612120001"},
                           {"sessionId", "ab12"},
                           {"fullName", "Nguyễn Văn An"},
                           {"cardName", ""},
                           {"addressBranch", ""},
                           {"addressReceiveCard", ""}};
    // Under JSON merge patch rules a null member in `patch` removes that key, and any other value
    // replaces the default.
    data.merge_patch(patch);
    // The outer status, code and message repeat the inner ones, so both levels read as success.
    const nlohmann::json answer = {{"status", "SUCCESS"}, {"code", "00"}, {"message", "Mở tài khoản thành công"},
                                   {"path", "/user-api/lead-auth/private/api/confirmOTP"}, {"requestId", "r"},
                                   {"data", data}};
    return FinishResponseModel::fromJson(answer);
}

}  // namespace ekyc::test
