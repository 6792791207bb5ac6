#include "helpers/Throttler.h"

namespace ekyc {

Throttler::Throttler(int milliseconds) : milliseconds_(milliseconds) {}

void Throttler::run(const std::function<void()>& action) {
    if (!window_.hasExpired()) return;
    action();  // an exception leaves the window closed, reaching the caller
    window_ = QDeadlineTimer(milliseconds_, Qt::PreciseTimer);
}

void Throttler::dispose() { window_ = QDeadlineTimer(); }

}  // namespace ekyc
