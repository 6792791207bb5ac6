#pragma once
#include <QSize>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/CameraService.h"
#include "platform/virtual_camera/VideoFile.h"

namespace ekyc {

// Records frames into an MP4 file on a thread of its own, so encoding never holds up the UI thread.
// Frames are shared, not copied; they go back to their pool once encoded.
class Mp4Recorder {
public:
    // Opens the file and the encoder; throws std::runtime_error.
    Mp4Recorder(const QString& path, QSize frameSize, int framesPerSecond);
    // Stops at once; an unfinished file is removed.
    ~Mp4Recorder();
    Mp4Recorder(const Mp4Recorder&) = delete;
    Mp4Recorder& operator=(const Mp4Recorder&) = delete;

    void add(CameraFrame frame);
    // Encodes what is queued and completes the file, then calls `done` on the encoder's thread with
    // an error text, empty on success. Frames added later are ignored.
    void finish(std::function<void(QString error)> done);

    const QString& path() const { return path_; }
    int framesAdded() const { return added_; }

private:
    void run();

    const QString path_;
    Mp4Writer writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<CameraFrame> queue_;
    std::function<void(QString)> done_;
    bool finishing_ = false;
    bool stopping_ = false;
    bool completed_ = false;
    int added_ = 0;
    std::thread thread_;
};

}  // namespace ekyc
