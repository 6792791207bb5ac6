#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "platform/BinaryMessenger.h"

// The host app's side of the module's four channels.
class HostChannels : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString configJson;          // the answer to "set_config"
        QString closeAnswer = "true";  // the answer to "close"
    };

    HostChannels(ekyc::BinaryMessenger& hostSide, Settings settings, QObject* parent = nullptr);

signals:
    void eventReceived(const QString& name, const QString& text);  // an analytics event
    void closeModule();                      // the host dismisses the module
    void finished(const QString& resultJson);  // the final result handed over

private:
    Settings settings_;
};
