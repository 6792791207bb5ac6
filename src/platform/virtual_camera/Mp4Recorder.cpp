/*
 * Feeds camera frames to an Mp4Writer on a worker thread that starts in the constructor. add and
 * finish only touch the queue and flags under mutex_ and wake the worker, which encodes outside
 * the lock. After finish, the worker encodes what is queued, completes the file and reports
 * through the callback. Destruction sets stopping_, so the worker quits without encoding the rest,
 * and the file is deleted unless it was completed.
 */
#include "platform/virtual_camera/Mp4Recorder.h"

#include <QFile>

namespace ekyc {

Mp4Recorder::Mp4Recorder(const QString& path, QSize frameSize, int framesPerSecond)
    : path_(path), writer_(path, frameSize, framesPerSecond), thread_([this] { run(); }) {}

Mp4Recorder::~Mp4Recorder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (!completed_) QFile::remove(path_);
}

void Mp4Recorder::add(CameraFrame frame) {
    {
        std::lock_guard lock(mutex_);
        if (finishing_ || stopping_) return;
        queue_.push_back(std::move(frame));
        ++added_;
    }
    wake_.notify_one();
}

void Mp4Recorder::finish(std::function<void(QString)> done) {
    {
        std::lock_guard lock(mutex_);
        if (finishing_) return;
        finishing_ = true;
        done_ = std::move(done);
    }
    wake_.notify_one();
}

void Mp4Recorder::run() {
    QString error;
    for (;;) {
        CameraFrame frame;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || finishing_ || !queue_.empty(); });
            // stopping_ takes precedence over finishing_, so a destroyed recorder never calls
            // done.
            if (stopping_) return;
            if (queue_.empty()) break;  // finishing, and everything is encoded
            frame = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!error.isEmpty()) continue;  // after a failure the rest is dropped
        try {
            writer_.write(*frame);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
    }
    if (error.isEmpty()) {
        try {
            writer_.finish();
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
    }
    std::function<void(QString)> done;
    {
        std::lock_guard lock(mutex_);
        // completed_ is read by the destructor only after join, so the file survives only a
        // successful writer_.finish().
        completed_ = error.isEmpty();
        done = std::move(done_);
    }
    if (done) done(error);
}

}  // namespace ekyc
