#pragma once
#include <QPointer>
#include <QTimer>
#include <functional>

namespace ekyc {

// Trailing debounce: only the last action of a burst runs, `milliseconds` after it came.
class Debouncer {
public:
    explicit Debouncer(int milliseconds);
    void run(std::function<void()> action);
    // An action waits for its time.
    bool isPending() const { return timer_ && timer_->isActive(); }
    // The waiting action, if any, will not run.
    void cancel();

private:
    int milliseconds_;
    QPointer<QTimer> timer_;
};

}  // namespace ekyc
