#include "apis/SecretMask.h"

#include <QRegularExpression>
#include <array>
#include <nlohmann/json.hpp>

namespace ekyc {
namespace {

constexpr std::array<const char*, 4> kSecretMembers = {"jwt", "otp", "sessionToConfirmed", "answerQuestion"};

bool isSecret(const QString& member) {
    for (const char* name : kSecretMembers)
        if (member == QLatin1String(name)) return true;
    return false;
}

bool isSpace(QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// End (one past the closing quote) of the string token starting at `begin`; the text's end
// when it is unterminated.
qsizetype stringEnd(const QString& text, qsizetype begin) {
    for (qsizetype i = begin + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// End of the JSON value starting at `begin` (a string, a nested object or array, or a scalar).
qsizetype valueEnd(const QString& text, qsizetype begin) {
    if (begin >= text.size()) return begin;
    const QChar first = text[begin];
    if (first == '"') return stringEnd(text, begin);
    if (first == '{' || first == '[') {
        int depth = 0;
        for (qsizetype i = begin; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == '"') {
                i = stringEnd(text, i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return text.size();
    }
    qsizetype i = begin;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isSpace(text[i])) ++i;
    return i;
}

// The member name a string token spells, with JSON escapes resolved.
QString memberName(const QString& token) {
    if (!token.contains(QLatin1Char('\\'))) return token.mid(1, token.size() - 2);
    try {
        return QString::fromStdString(nlohmann::json::parse(token.toStdString()).get<std::string>());
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

}  // namespace

QString SecretMask::body(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            ++i;
            continue;
        }
        const qsizetype keyEnd = stringEnd(text, i);
        qsizetype colon = keyEnd;
        while (colon < text.size() && isSpace(text[colon])) ++colon;
        if (colon >= text.size() || text[colon] != ':' || !isSecret(memberName(text.mid(i, keyEnd - i)))) {
            i = keyEnd;
            continue;
        }
        qsizetype value = colon + 1;
        while (value < text.size() && isSpace(text[value])) ++value;
        const qsizetype end = valueEnd(text, value);
        out += QStringView(text).mid(copied, value - copied);
        out += QLatin1Char('"') + QLatin1String(kMask) + QLatin1Char('"');
        copied = end;
        i = end;
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString SecretMask::url(const QString& address) {
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#]*"));
    QString masked = address;
    masked.replace(token, QStringLiteral("\\1") + QLatin1String(kMask));
    return masked;
}

}  // namespace ekyc
