#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/upright_frame.h"
#include "platform/CameraService.h"

namespace ekyc::sdk {

// Reply of the detection worker (tag 1). The full image and the crop are handed on as the frame they
// convert from; `camera` is the camera the request named, which filmed that frame.
struct DetectionReply {
    std::vector<Detection> fullDetections;
    UprightImage fullImage;
    std::vector<Detection> cropDetections;
    UprightImage cropImage;
    CameraDescription camera;
    unsigned generation = 0;  // the request's
};

// Reply of the liveness worker (tag 2); no scores when there was no face to classify.
struct LivenessReply {
    std::optional<std::vector<float>> scores;
    UprightImage image;
    unsigned generation = 0;  // the request's
};

// A request the worker could not handle (tag of the reply it stands for), so the sender can go on.
struct RequestFailure {
    int tag = 0;
    QString error;
};

using IsolateMessage = std::variant<DetectionReply, LivenessReply, RequestFailure>;

class SendPort;

// Where the workers' replies arrive, one at a time and in arrival order, on the thread that made it.
class ReceivePort {
public:
    using Handler = std::function<void(IsolateMessage&)>;
    void listen(Handler handler) { handler_ = std::move(handler); }
    SendPort sendPort();

private:
    friend class SendPort;
    QObject context_;
    Handler handler_;
};

// A handle a worker uses to reach a ReceivePort. Messages travel as copies; the port must outlive the
// workers that hold its handle.
class SendPort {
public:
    SendPort() = default;
    void send(IsolateMessage message) const;
    // A console line, printed on the port's thread in order with the messages.
    void print(const QString& line) const;
    explicit operator bool() const { return port_ != nullptr; }

private:
    friend class ReceivePort;
    explicit SendPort(ReceivePort* port) : port_(port) {}
    ReceivePort* port_ = nullptr;
};

}  // namespace ekyc::sdk
