#pragma once
#include <QImage>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/CameraFrames.h"
#include "platform/CameraService.h"
#include "platform/virtual_camera/FrameSource.h"

namespace ekyc {

// Plays a frame source at a steady rate on a thread of its own, as a camera sensor would: frames go
// out one by one, and are dropped, not queued, while the receiver still holds two unconsumed ones.
class FramePump {
public:
    struct Output {
        CameraFrame frame;
        QImage picture;  // what the frame shows, for the preview
    };
    // Both are called on the pump's thread.
    using Deliver = std::function<void(Output)>;
    using Fail = std::function<void(QString)>;

    FramePump(FrameLayout layout, int framesPerSecond, Deliver deliver, Fail fail);
    ~FramePump();
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;

    // Films `path` from the next frame on. A source that cannot be opened is reported through `fail`
    // and the one before plays on.
    void play(const QString& path);
    // The receiver is done with one delivered frame.
    void consumed();

    static constexpr int kMaxUnconsumed = 2;

private:
    void run();
    void switchSource();

    const FrameLayout layout_;
    const std::chrono::nanoseconds period_;
    const Deliver deliver_;
    const Fail fail_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    QString pending_;
    bool hasPending_ = false;
    std::atomic<int> unconsumed_{0};
    std::unique_ptr<FrameSource> source_;  // pump thread only
    FramePool pool_;                       // pump thread only
    std::thread thread_;
};

}  // namespace ekyc
