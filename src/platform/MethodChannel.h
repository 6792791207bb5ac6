#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <qcoro/qcorotask.h>

#include "platform/BinaryMessenger.h"
#include "platform/StandardCodec.h"

namespace ekyc {

// A named channel to the host using the standard method codec.
class MethodChannel {
public:
    explicit MethodChannel(QString name, BinaryMessenger* messenger = BinaryMessenger::defaultMessenger());

    const QString& name() const { return name_; }

    // Sends the call and waits for the answer. Throws PlatformException for an error answer,
    // MissingPluginException when nothing handles the channel, CodecError for a bad answer.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

    // Sends the call and forgets the answer; a failure is swallowed.
    void sendWithoutAnswer(const QString& method, const QVariant& arguments);

    // The receiving side (the host program, tests): `handler` returns the result or throws
    // PlatformException.
    using CallHandler = std::function<QVariant(const MethodCall&)>;
    void setMethodCallHandler(CallHandler handler);

private:
    QString name_;
    BinaryMessenger* messenger_;
};

}  // namespace ekyc
