/*
 * Plays a frame source on a thread of its own at a fixed period. play() hands a path over under
 * the mutex, and the thread opens it when it next wakes. On each tick the thread fills a pooled
 * frame and passes it to deliver. consumed() lowers the count of frames still out, which holds the
 * output back.
 */
#include "platform/virtual_camera/FramePump.h"

namespace ekyc {

// The period is one second divided by the rate, and a rate below 1 counts as 1: a rate of 30 gives
// 33,333,333 ns.
FramePump::FramePump(FrameLayout layout, int framesPerSecond, Deliver deliver, Fail fail)
    : layout_(layout), period_(std::chrono::nanoseconds(1'000'000'000LL / std::max(framesPerSecond, 1))),
      deliver_(std::move(deliver)), fail_(std::move(fail)), thread_([this] { run(); }) {}

FramePump::~FramePump() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the waiting thread cannot miss it.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FramePump::play(const QString& path) {
    {
        std::lock_guard lock(mutex_);
        // A second call before the thread wakes replaces the first path.
        pending_ = path;
        hasPending_ = true;
    }
    wake_.notify_all();
}

void FramePump::consumed() { unconsumed_.fetch_sub(1, std::memory_order_relaxed); }

void FramePump::switchSource() {
    QString path;
    {
        std::lock_guard lock(mutex_);
        if (!hasPending_) return;
        path = std::exchange(pending_, QString());
        hasPending_ = false;
    }
    try {
        // When opening fails, source_ keeps the previous source.
        source_ = FrameSource::open(path);
    } catch (const std::exception& e) {
        fail_(QString::fromStdString(e.what()));
    }
}

void FramePump::run() {
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now();
    for (;;) {
        bool switched = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, due, [this] { return stopping_ || hasPending_; });
            if (stopping_) return;
            switched = hasPending_;
        }
        if (switched) switchSource();
        // When a switch wakes the thread early, it goes back to waiting for the same due time.
        if (switched && Clock::now() < due) continue;  // a new source waits for its frame's turn
        // With two frames still unconsumed, the tick passes without a frame.
        if (source_ && unconsumed_.load(std::memory_order_relaxed) < kMaxUnconsumed) {
            std::shared_ptr<sdk::CameraImage> frame = pool_.acquire();
            try {
                QImage picture = source_->next(layout_, *frame);
                unconsumed_.fetch_add(1, std::memory_order_relaxed);
                deliver_({std::move(frame), std::move(picture)});
            } catch (const std::exception& e) {
                source_.reset();
                fail_(QString::fromStdString(e.what()));
            }
        }
        // A late frame moves the schedule on instead of bursting to catch up.
        due = std::max(due + period_, Clock::now());
    }
}

}  // namespace ekyc
