/*
 * Carries method calls over one named channel of a BinaryMessenger, encoded with
 * StandardMethodCodec. invokeMethod sends the call and suspends until the messenger's reply
 * callback completes a Completer. sendWithoutAnswer passes no callback. setMethodCallHandler
 * installs the receiving side, which decodes each message, runs the handler and replies with a
 * success or error envelope.
 */
#include "platform/MethodChannel.h"

#include "platform/Completer.h"

namespace ekyc {

MethodChannel::MethodChannel(QString name, BinaryMessenger* messenger)
    : name_(std::move(name)), messenger_(messenger) {}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) {
    if (!messenger_) throw MissingPluginException("no messenger for channel " + name_.toStdString());
    Completer<QByteArray> answer;
    messenger_->send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}),
                     [answer](const QByteArray& bytes) mutable { answer.complete(bytes); });
    const QByteArray bytes = co_await answer;
    // An empty answer is taken to mean no handler is registered for the channel; decodeEnvelope
    // itself throws for an error envelope.
    if (bytes.isEmpty())
        throw MissingPluginException("No implementation found for method " + method.toStdString() +
                                     " on channel " + name_.toStdString());
    co_return StandardMethodCodec::decodeEnvelope(bytes);
}

void MethodChannel::sendWithoutAnswer(const QString& method, const QVariant& arguments) {
    if (!messenger_) return;
    try {
        messenger_->send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}), nullptr);
    } catch (const std::exception&) {
        // the caller never sees a failure of a fire-and-forget call
    }
}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
    if (!messenger_) return;
    if (!handler) {
        messenger_->setMessageHandler(name_, nullptr);
        return;
    }
    messenger_->setMessageHandler(name_, [handler](const QByteArray& message, BinaryReply reply) {
        QByteArray answer;
        // Any exception from decoding or from the handler becomes an error envelope, so a reply
        // always carries one; a PlatformException keeps its code, message and details, any other
        // gets the code "error" and its what() text.
        try {
            answer = StandardMethodCodec::encodeSuccessEnvelope(handler(StandardMethodCodec::decodeMethodCall(message)));
        } catch (const PlatformException& e) {
            answer = StandardMethodCodec::encodeErrorEnvelope(e.code(), e.message(), e.details());
        } catch (const std::exception& e) {
            answer = StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("error"), QString::fromUtf8(e.what()));
        }
        if (reply) reply(answer);
    });
}

}  // namespace ekyc
