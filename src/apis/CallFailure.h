#pragma once
#include <exception>

namespace ekyc {

// A back-end call that the user's action started has failed. The console says why, and the user is
// told with the module's generic message unless they have been told already of an answer other than
// 200 (the server's own words or the step service's message). A transport failure, an answer that cannot be read or a file that cannot be sent
// would otherwise end in silence.
void reportCallFailure(const std::exception& failure);

}  // namespace ekyc
