/*
 * Keeps the process-wide default messenger in an atomic slot, and builds the in-process messenger
 * from two linked ends, each holding handlers for what the other side sends. A send posts the
 * delivery to the owner's event loop, so the handler runs later and never inside send. A reply is
 * posted once more. Deliveries still queued after the owner is deleted are dropped.
 */
#include "platform/BinaryMessenger.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>

namespace ekyc {
namespace {
std::atomic<BinaryMessenger*>& defaultSlot() {
    static std::atomic<BinaryMessenger*> slot{nullptr};
    return slot;
}
}  // namespace

BinaryMessenger* BinaryMessenger::defaultMessenger() { return defaultSlot().load(); }
void BinaryMessenger::setDefaultMessenger(BinaryMessenger* messenger) { defaultSlot().store(messenger); }

LocalBinaryMessenger::LocalBinaryMessenger(QObject* parent) : QObject(parent) {
    moduleSide_.peer = &hostSide_;
    hostSide_.peer = &moduleSide_;
}

void LocalBinaryMessenger::End::send(const QString& channel, const QByteArray& message, BinaryReply reply) {
    QPointer<LocalBinaryMessenger> owner(owner_);
    End* target = peer;
    QMetaObject::invokeMethod(
        owner_,
        [owner, target, channel, message, reply] {
            if (!owner) return;
            auto deliverReply = [owner, reply](const QByteArray& answer) {
                if (!reply) return;
                QMetaObject::invokeMethod(
                    owner, [reply, answer] { reply(answer); }, Qt::QueuedConnection);
            };
            // The handler is looked up at delivery time, so a handler set or removed after send
            // still counts. With none, the sender gets an empty reply.
            const auto handler = target->handlers.value(channel);
            if (!handler) {
                deliverReply({});
                return;
            }
            handler(message, deliverReply);
        },
        Qt::QueuedConnection);
}

void LocalBinaryMessenger::End::setMessageHandler(const QString& channel, BinaryMessageHandler handler) {
    if (handler)
        handlers.insert(channel, std::move(handler));
    else
        handlers.remove(channel);
}

}  // namespace ekyc
