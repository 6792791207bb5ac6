#include "platform/Console.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace ekyc {
namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}

// C0, DEL and C1.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

void write(const QString& text) {
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(text);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

QString Console::escaped(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isControl)) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!isControl(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
            case '\n': out += QLatin1String("\\n"); break;
            case '\r': out += QLatin1String("\\r"); break;
            case '\t': out += QLatin1String("\\t"); break;
            default: out += QStringLiteral("\\u%1").arg(static_cast<uint>(c.unicode()), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

void Console::print(const QString& text) { write(escaped(text)); }

void Console::printLines(const QStringList& lines) {
    QStringList safe;
    safe.reserve(lines.size());
    for (const QString& line : lines) safe << escaped(line);
    write(safe.join(QLatin1Char('\n')));
}

void Console::setSink(std::function<void(const QString&)> s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

}  // namespace ekyc
