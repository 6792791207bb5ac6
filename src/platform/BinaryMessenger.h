#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace ekyc {

using BinaryReply = std::function<void(const QByteArray&)>;
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// Carries encoded messages between the module and its host, by channel name.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;
    // Sends to the other side; `reply` gets an empty array when nobody handles the channel.
    virtual void send(const QString& channel, const QByteArray& message, BinaryReply reply) = 0;
    // Handles messages the other side sends on `channel` (nullptr removes the handler).
    virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;

    // The messenger the module's channels use by default, set once by the embedding host.
    static BinaryMessenger* defaultMessenger();
    static void setDefaultMessenger(BinaryMessenger* messenger);
};

// Both ends in one process (the desktop host embeds the module). Every delivery and every
// reply goes through the event loop, as it would between a host app and the module.
class LocalBinaryMessenger : public QObject {
    Q_OBJECT
public:
    explicit LocalBinaryMessenger(QObject* parent = nullptr);

    BinaryMessenger& moduleSide() { return moduleSide_; }
    BinaryMessenger& hostSide() { return hostSide_; }

private:
    class End : public BinaryMessenger {
    public:
        End(LocalBinaryMessenger* owner) : owner_(owner) {}
        void send(const QString& channel, const QByteArray& message, BinaryReply reply) override;
        void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override;
        End* peer = nullptr;
        QHash<QString, BinaryMessageHandler> handlers;

    private:
        LocalBinaryMessenger* owner_;
    };

    End moduleSide_{this};
    End hostSide_{this};
};

}  // namespace ekyc
