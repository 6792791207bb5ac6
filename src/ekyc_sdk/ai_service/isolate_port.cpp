/*
 * Carries worker messages and console lines to the ReceivePort's thread by queuing them as calls
 * on its context object.
 */
#include "ekyc_sdk/ai_service/isolate_port.h"

#include <QMetaObject>

#include "platform/Console.h"

namespace ekyc::sdk {

SendPort ReceivePort::sendPort() { return SendPort(this); }

void SendPort::send(IsolateMessage message) const {
    if (!port_) return;
    ReceivePort* port = port_;
    QMetaObject::invokeMethod(
        &port->context_,
        [port, message = std::move(message)]() mutable {
            // The handler is read on delivery, so a message that arrives before listen() is
            // dropped.
            if (port->handler_) port->handler_(message);
        },
        Qt::QueuedConnection);
}

void SendPort::print(const QString& line) const {
    if (!port_) return;
    QMetaObject::invokeMethod(&port_->context_, [line] { Console::print(line); }, Qt::QueuedConnection);
}

}  // namespace ekyc::sdk
