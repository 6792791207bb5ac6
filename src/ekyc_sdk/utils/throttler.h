#pragma once
#include <QTimer>
#include <functional>

namespace ekyc::sdk {

// The capture library's frame throttle: an action runs at once unless the window opened by the
// last action that ran is still open, in which case it is dropped.
class Throttler {
public:
    explicit Throttler(int milliseconds = 300);
    void run(const std::function<void()>& action);
    bool isActive() const { return timer.isActive(); }

    const int milliseconds;
    QTimer timer;
};

}  // namespace ekyc::sdk
