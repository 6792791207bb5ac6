#pragma once
#include <QTimer>
#include <functional>

namespace ekyc {

// Leading-edge throttle: runs the first call at once, drops calls while its interval runs.
class Throttler {
public:
    explicit Throttler(int milliseconds);
    void run(const std::function<void()>& action);
    void dispose();

private:
    int milliseconds_;
    QTimer timer_;
};

}  // namespace ekyc
