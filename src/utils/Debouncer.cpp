#include "utils/Debouncer.h"

#include <QCoreApplication>

namespace ekyc {

Debouncer::Debouncer(int milliseconds) : milliseconds_(milliseconds) {}

void Debouncer::run(std::function<void()> action) {
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
    }
    // The timer belongs to the application, so a pending action still runs after its owner is gone.
    timer_ = new QTimer(QCoreApplication::instance());
    timer_->setSingleShot(true);
    // A coarse timer may fire up to 5% early, cutting the quiet interval short.
    timer_->setTimerType(Qt::PreciseTimer);
    QTimer* self = timer_;
    QObject::connect(timer_, &QTimer::timeout, self, [action = std::move(action), self] {
        self->deleteLater();
        action();
    });
    timer_->start(milliseconds_);
}

void Debouncer::cancel() {
    if (!timer_) return;
    timer_->stop();
    timer_->deleteLater();
    timer_ = nullptr;
}

}  // namespace ekyc
