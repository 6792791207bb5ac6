#include "helpers/Throttler.h"

namespace ekyc {

Throttler::Throttler(int milliseconds) : milliseconds_(milliseconds) { timer_.setSingleShot(true); }

void Throttler::run(const std::function<void()>& action) {
    if (timer_.isActive()) return;
    timer_.stop();
    action();  // an exception leaves the timer unstarted, reaching the caller
    timer_.start(milliseconds_);
}

void Throttler::dispose() { timer_.stop(); }

}  // namespace ekyc
