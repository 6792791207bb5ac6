/*
 * Runs an action only while the single-shot timer is idle, then restarts it so that later calls
 * are dropped until it fires.
 */
#include "ekyc_sdk/utils/throttler.h"

namespace ekyc::sdk {

Throttler::Throttler(int ms) : milliseconds(ms) { timer.setSingleShot(true); }

void Throttler::run(const std::function<void()>& action) {
    if (timer.isActive()) return;
    timer.stop();
    action();
    timer.start(milliseconds);
}

}  // namespace ekyc::sdk
