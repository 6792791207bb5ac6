/*
 * Pairs two channels of one name through a local messenger, a handler on the host side and a
 * caller on the module side. The handler's return value comes back as the answer to the awaited
 * call. A PlatformException thrown by the handler reaches the caller as an exception from the
 * await, and so does a call on a channel with no host handler.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include "support/TestSupport.h"

#include "platform/MethodChannel.h"

using namespace ekyc;

TEST(MethodChannel, CallReachesTheHostAndReturnsItsAnswer) {
    LocalBinaryMessenger messenger;
    MethodCall seen;
    // The host-side channel is a temporary destroyed at the end of this statement, yet the call
    // below still reaches its handler: the registration outlives the channel object.
    MethodChannel(QStringLiteral("close"), &messenger.hostSide()).setMethodCallHandler([&](const MethodCall& call) {
        seen = call;
        return QVariant(QStringLiteral("true"));
    });
    MethodChannel channel(QStringLiteral("close"), &messenger.moduleSide());
    const QVariant answer = ekyc::test::await(
        channel.invokeMethod(QStringLiteral("close"), QVariantMap{{"data", QStringLiteral("EKyc Closing")}}));
    EXPECT_EQ(answer, QVariant(QStringLiteral("true")));
    EXPECT_EQ(seen.method, "close");
    EXPECT_EQ(seen.arguments.toMap().value("data"), QVariant(QStringLiteral("EKyc Closing")));
}

TEST(MethodChannel, HostErrorsAndMissingHandlersReachTheCallerAsExceptions) {
    LocalBinaryMessenger messenger;
    MethodChannel(QStringLiteral("config"), &messenger.hostSide()).setMethodCallHandler([](const MethodCall&) -> QVariant {
        throw PlatformException(QStringLiteral("UNAVAILABLE"), QStringLiteral("no settings"));
    });
    MethodChannel config(QStringLiteral("config"), &messenger.moduleSide());
    EXPECT_THROW(ekyc::test::await(config.invokeMethod(QStringLiteral("set_config"))), PlatformException);

    // Nothing on the host side handles "success", so the awaited call throws
    // MissingPluginException.
    MethodChannel nobody(QStringLiteral("success"), &messenger.moduleSide());
    EXPECT_THROW(ekyc::test::await(nobody.invokeMethod(QStringLiteral("success"))), MissingPluginException);
}
