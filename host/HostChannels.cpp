#include "HostChannels.h"

#include <QTimer>
#include <cstdio>

#include "platform/MethodChannel.h"

namespace {
void hostPrint(const QString& line) {
    std::printf("[host] %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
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
        hostPrint(QStringLiteral("event ") + call.method + " " + call.arguments.toString());
        emit eventReceived(call.method, call.arguments.toString());
        return {};
    });
    MethodChannel(QStringLiteral("close"), &hostSide).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        hostPrint(QStringLiteral("close requested: ") + call.arguments.toMap().value("data").toString());
        return settings_.closeAnswer;
    });
    MethodChannel(QStringLiteral("success"), &hostSide).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        const QString result = call.arguments.toMap().value("data").toString();
        hostPrint(QStringLiteral("success: ") + result);
        // The host takes over once it has the result.
        QTimer::singleShot(0, this, [this, result] { emit finished(result); });
        return {};
    });
}
