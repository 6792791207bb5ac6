#pragma once
#include <QDeadlineTimer>
#include <functional>

namespace ekyc {

// Leading-edge throttle: runs the first call at once, drops calls while its interval runs. The interval
// is kept by the clock, not by a timer event, so a busy event loop does not stretch it.
class Throttler {
public:
    explicit Throttler(int milliseconds);
    void run(const std::function<void()>& action);
    void dispose();

private:
    int milliseconds_;
    QDeadlineTimer window_;  // expired when constructed
};

}  // namespace ekyc
