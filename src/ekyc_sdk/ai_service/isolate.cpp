#include "ekyc_sdk/ai_service/isolate.h"

#include <pthread.h>

namespace ekyc::sdk {

void nameInferenceThread() {
    // Linux keeps at most 15 characters of a thread name.
    static constexpr char name[] = "InferenceIsolate";
    char shortName[16] = {};
    for (int i = 0; i < 15 && name[i]; ++i) shortName[i] = name[i];
    pthread_setname_np(pthread_self(), shortName);
}

}  // namespace ekyc::sdk
