#pragma once
#include <functional>

namespace ekyc {

class AppFunc {
public:
    // Calls `callback` once after `milliseconds` on the UI thread; never inside this call.
    static void setTimeout(std::function<void()> callback, int milliseconds);
};

}  // namespace ekyc
