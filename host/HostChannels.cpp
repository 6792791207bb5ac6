/*
 * Answers the module's calls on four host-side channels. "config" returns the configured JSON for
 * "set_config" and throws a PlatformException carrying "unknown" and the method's name for
 * anything else. "event" logs the masked argument and re-emits it unmasked as eventReceived.
 * "close" logs the masked "data" string and returns the configured close answer. "success" logs
 * its masked "data" string and hands it on through finished; each handler reads settings_ when
 * called.
 */
#include "HostChannels.h"

#include <QTimer>

#include "apis/SecretMask.h"
#include "platform/Console.h"
#include "platform/MethodChannel.h"

namespace {
// The host's lines go to the module's console: one line each, never a line of a value's own.
void hostPrint(const QString& line) { ekyc::Console::print(QStringLiteral("[host] ") + line); }
}  // namespace

HostChannels::HostChannels(ekyc::BinaryMessenger& hostSide, Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    using ekyc::MethodCall;
    using ekyc::MethodChannel;

    MethodChannel(QStringLiteral("config"), &hostSide).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        if (call.method != QLatin1String("set_config"))
            throw ekyc::PlatformException(QStringLiteral("unknown"), call.method);
        hostPrint(QStringLiteral("config requested"));
        return settings_.configJson;
    });
    MethodChannel(QStringLiteral("event"), &hostSide).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        hostPrint(QStringLiteral("event ") + call.method + " " + ekyc::SecretMask::body(call.arguments.toString()));
        emit eventReceived(call.method, call.arguments.toString());
        return {};
    });
    MethodChannel(QStringLiteral("close"), &hostSide).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        const QString argument = call.arguments.toMap().value("data").toString();
        hostPrint(QStringLiteral("close requested: ") + ekyc::SecretMask::anyText(argument));
        return settings_.closeAnswer;
    });
    MethodChannel(QStringLiteral("success"), &hostSide).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        // finished is emitted from a zero-delay timer, so the empty answer is returned before any
        // slot connected to finished runs.
        const QString result = call.arguments.toMap().value("data").toString();
        hostPrint(QStringLiteral("success: ") + ekyc::SecretMask::body(result));
        // The host takes over once it has the result.
        QTimer::singleShot(0, this, [this, result] { emit finished(result); });
        return {};
    });
}
