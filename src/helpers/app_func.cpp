/*
 * Runs delayed callbacks through Qt single-shot timers parented to the application object, and
 * turns negative delays into zero.
 */
#include "helpers/app_func.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace ekyc {

void AppFunc::setTimeout(std::function<void()> callback, int milliseconds) {
    QTimer::singleShot(std::max(0, milliseconds), QCoreApplication::instance(), std::move(callback));
}

}  // namespace ekyc
