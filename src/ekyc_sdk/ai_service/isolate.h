#pragma once
#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace ekyc::sdk {

// Names the calling thread for debuggers and `ps` ("InferenceIsolate", cut to the system's 15 characters).
void nameInferenceThread();

// A background worker with its own request queue. Requests are taken one at a time in arrival order
// until the worker is stopped; a request that throws does not end the worker.
template <class Request>
class Isolate {
public:
    using Handler = std::function<void(Request&)>;

    explicit Isolate(Handler handler) : handler_(std::move(handler)) {}
    ~Isolate() { stop(); }
    Isolate(const Isolate&) = delete;
    Isolate& operator=(const Isolate&) = delete;

    // Spawns the worker without waiting; hasSendPort() turns true when its handshake reaches this thread.
    void start() {
        if (thread_.joinable()) return;
        thread_ = std::thread([this] { entryPoint(); });
    }
    bool hasSendPort() const { return hasSendPort_; }

    void send(Request request) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            requests_.push_back(std::move(request));
        }
        wake_.notify_one();
    }

    // Drops waiting requests, lets the one in hand finish and joins the worker.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            requests_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        hasSendPort_ = false;
    }

private:
    void entryPoint() {
        nameInferenceThread();
        QMetaObject::invokeMethod(&receivePort_, [this] { hasSendPort_ = true; }, Qt::QueuedConnection);
        for (;;) {
            Request request;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
                if (stopping_) return;
                request = std::move(requests_.front());
                requests_.pop_front();
            }
            try {
                handler_(request);
            } catch (...) {
                // The handler replies its own failures; nothing may end the loop.
            }
        }
    }

    Handler handler_;
    QObject receivePort_;  // the handshake lands here, on the starting thread
    bool hasSendPort_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace ekyc::sdk
