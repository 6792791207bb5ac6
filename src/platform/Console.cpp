/*
 * Writes escaped, length-capped lines to stdout, or to a function set with setSink. write and
 * setSink take the same mutex, so lines from different threads do not interleave and a sink change
 * cannot race a write. escapedLine does the work: text that is short and has no control characters
 * goes through unchanged. Otherwise it copies characters while tracking the room left, escapes
 * control characters, stops at the first one that does not fit, and appends how many were left
 * out.
 */
#include "platform/Console.h"

#include <algorithm>
#include <limits>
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
    // UTF-8 bytes, then a newline, flushed at once.
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The escaped form of one control character.
QString escapeOf(QChar c) {
    switch (c.unicode()) {
        case '\n': return QStringLiteral("\\n");
        case '\r': return QStringLiteral("\\r");
        case '\t': return QStringLiteral("\\t");
        default: return QStringLiteral("\\u%1").arg(static_cast<uint>(c.unicode()), 4, 16, QLatin1Char('0'));
    }
}

// `text` escaped, up to `maxChars` characters, then the note of what was left out.
QString escapedLine(const QString& text, qsizetype maxChars) {
    // Fast path: returns the text unchanged, with no copy.
    if (text.size() <= maxChars && std::none_of(text.begin(), text.end(), isControl)) return text;
    QString out;
    out.reserve(qMin(text.size(), maxChars) + 16);
    qsizetype taken = 0;
    for (; taken < text.size(); ++taken) {
        const QChar c = text[taken];
        // Room is measured in output characters, so an escape uses several. Example: with maxChars
        // 5 and "abcd\tx", the tab arrives with room 1. Its escape needs 2, so the loop stops with
        // taken = 4 and the note reports 2 more characters.
        const qsizetype room = maxChars - out.size();
        if (!isControl(c)) {
            // Never half of a surrogate pair.
            if (room < 1 || (c.isHighSurrogate() && room < 2)) break;
            out += c;
            continue;
        }
        const QString escape = escapeOf(c);
        if (escape.size() > room) break;
        out += escape;
    }
    // The note is added beyond maxChars, so a cut line is a little longer than the limit.
    if (taken < text.size()) out += Console::leftOutNote(text.size() - taken);
    return out;
}
}  // namespace

// With the largest limit nothing is ever cut; only the escaping applies.
QString Console::escaped(const QString& text) { return escapedLine(text, std::numeric_limits<qsizetype>::max()); }

qsizetype Console::printedSize(QChar c) { return isControl(c) ? escapeOf(c).size() : 1; }

qsizetype Console::printedSize(QStringView text) {
    qsizetype size = 0;
    for (const QChar c : text) size += printedSize(c);
    return size;
}

QString Console::leftOutNote(qsizetype count) {
    return QStringLiteral(" [... %1 more characters not shown]").arg(count);
}

void Console::print(const QString& text) { write(escapedLine(text, kMaxLineChars)); }

void Console::printLines(const QStringList& lines) {
    QStringList safe;
    safe.reserve(lines.size());
    // Each line is escaped and cut on its own; the joining newlines are the only real line breaks
    // in the output.
    for (const QString& line : lines) safe << escapedLine(line, kMaxLineChars);
    write(safe.join(QLatin1Char('\n')));
}

void Console::setSink(std::function<void(const QString&)> s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

}  // namespace ekyc
