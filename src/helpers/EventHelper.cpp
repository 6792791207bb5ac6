/*
 * Builds a JSON text holding an array of one-pair objects and sends it, under the event's name, to
 * the host over the "event" method channel without waiting for an answer. A masked copy of the
 * text is printed to the console first. The three register functions differ only in how they form
 * the parameter list.
 */
#include "helpers/EventHelper.h"

#include "apis/SecretMask.h"
#include "platform/Console.h"
#include "platform/MethodChannel.h"

namespace ekyc {
namespace {

// A JSON string body: quotes, backslashes and control characters escaped; all else as is.
QString escapeJson(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
            case '"': out += QLatin1String("\\\""); break;
            case '\\': out += QLatin1String("\\\\"); break;
            case '\n': out += QLatin1String("\\n"); break;
            case '\r': out += QLatin1String("\\r"); break;
            case '\t': out += QLatin1String("\\t"); break;
            case '\b': out += QLatin1String("\\b"); break;
            case '\f': out += QLatin1String("\\f"); break;
            default:
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    return out;
}

}  // namespace

QString EventHelper::buildEventText(const std::vector<EventKeyValue>& params) {
    QString text = QStringLiteral("{\"dataArray\": [");
    for (size_t i = 0; i < params.size(); ++i) {
        // A comma comes before every entry but the first, so there is none trailing; an empty list
        // gives {"dataArray": []}.
        if (i) text += QLatin1Char(',');
        text += QStringLiteral("{\"") + escapeJson(params[i].key) + QStringLiteral("\": \"") +
                escapeJson(params[i].value) + QStringLiteral("\"}");
    }
    text += QStringLiteral("]}");
    return text;
}

void EventHelper::send(const QString& eventName, const std::vector<EventKeyValue>& params) {
    const QString text = buildEventText(params);
    Console::print(QStringLiteral("LOG_EVENT"));
    // The host gets the values; the console shows only what the console may (the gender, a
    // transaction id and such are the customer's).
    Console::print(SecretMask::body(text));
    MethodChannel(QStringLiteral("event")).sendWithoutAnswer(eventName, text);
}

void EventHelper::registerEventOnly(const QString& eventName) { send(eventName, {}); }

void EventHelper::registerEvent(const QString& eventName, const QString& key, const QString& value) {
    // An empty key or an empty value drops the pair entirely, and the event goes out with an empty
    // array.
    if (key.isEmpty() || value.isEmpty())
        send(eventName, {});
    else
        send(eventName, {EventKeyValue(key, value)});
}

void EventHelper::registerEvents(const QString& eventName, const std::vector<EventKeyValue>& params) {
    send(eventName, params);
}

}  // namespace ekyc
