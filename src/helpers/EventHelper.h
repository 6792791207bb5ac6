#pragma once
#include <QString>
#include <vector>

namespace ekyc {

// One parameter of an analytics event.
struct EventKeyValue {
    EventKeyValue(QString key, QString value) : key(std::move(key)), value(std::move(value)) {}
    QString key;
    QString value;
};

// Sends analytics events to the host on channel "event"; never waits, never fails the caller.
class EventHelper {
public:
    static void registerEventOnly(const QString& eventName);
    static void registerEvent(const QString& eventName, const QString& key, const QString& value);
    static void registerEvents(const QString& eventName, const std::vector<EventKeyValue>& params);

    // {"dataArray": [{"key": "value"},{"key2": "value2"}]}, keys and values escaped as JSON strings.
    static QString buildEventText(const std::vector<EventKeyValue>& params);

private:
    static void send(const QString& eventName, const std::vector<EventKeyValue>& params);
};

}  // namespace ekyc
