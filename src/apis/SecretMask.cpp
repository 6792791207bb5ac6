#include "apis/SecretMask.h"

#include <QRegularExpression>
#include <array>
#include <nlohmann/json.hpp>

namespace ekyc {
namespace {

enum class Masking { none, whole, allButLastThree, longNumbers };

struct MaskedMember {
    const char* name;
    Masking masking;
};

constexpr std::array<MaskedMember, 11> kMaskedMembers = {{
    {"jwt", Masking::whole},
    {"otp", Masking::whole},
    {"sessionToConfirmed", Masking::whole},
    {"sessionId", Masking::whole},
    {"answerQuestion", Masking::whole},
    {"phone", Masking::allButLastThree},
    {"phoneInput", Masking::allButLastThree},
    {"phoneDB", Masking::allButLastThree},
    {"phoneT24", Masking::allButLastThree},
    {"pid", Masking::allButLastThree},
    {"message", Masking::longNumbers},
}};

// A phone number has 10 digits, an identity-document number 9 or 12.
constexpr qsizetype kLongNumber = 9;

Masking maskingOf(const QString& member) {
    for (const MaskedMember& m : kMaskedMembers)
        if (member == QLatin1String(m.name)) return m.masking;
    return Masking::none;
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

// A personal number's value token with all but its last three characters starred. Strings
// and numbers keep their last three; anything else (null, an object) is hidden whole.
QString lastThreeOnly(const QString& token) {
    QString value;
    if (token.startsWith(QLatin1Char('"'))) {
        const bool closed = token.size() > 1 && token.endsWith(QLatin1Char('"'));
        value = closed ? memberName(token) : token.mid(1);
    } else if (!token.isEmpty() && (token[0].isDigit() || token[0] == QLatin1Char('-'))) {
        value = token;
    } else {
        return QLatin1Char('"') + QLatin1String(SecretMask::kMask) + QLatin1Char('"');
    }
    const qsizetype shown = qMin<qsizetype>(3, value.size());
    const QString masked = QString(value.size() - shown, QLatin1Char('*')) + value.right(shown);
    return QString::fromStdString(nlohmann::json(masked.toStdString()).dump());
}

// A message's value token with its long numbers starred; anything but a string stays as it is.
QString longNumbersHidden(const QString& token) {
    if (token.size() < 2 || !token.startsWith(QLatin1Char('"')) || !token.endsWith(QLatin1Char('"'))) return token;
    return SecretMask::text(token);
}

}  // namespace

QString SecretMask::text(const QString& text) {
    QString out = text;
    qsizetype i = 0;
    while (i < out.size()) {
        if (!out[i].isDigit() || out[i].unicode() > 0x7F) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < out.size() && out[end].unicode() >= '0' && out[end].unicode() <= '9') ++end;
        if (end - i >= kLongNumber) out.replace(i, end - i - 3, QString(end - i - 3, QLatin1Char('*')));
        i = end;
    }
    return out;
}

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
        const Masking masking = colon < text.size() && text[colon] == ':'
                                    ? maskingOf(memberName(text.mid(i, keyEnd - i)))
                                    : Masking::none;
        if (masking == Masking::none) {
            i = keyEnd;
            continue;
        }
        qsizetype value = colon + 1;
        while (value < text.size() && isSpace(text[value])) ++value;
        const qsizetype end = valueEnd(text, value);
        out += QStringView(text).mid(copied, value - copied);
        const QString token = text.mid(value, end - value);
        switch (masking) {
            case Masking::whole: out += QLatin1Char('"') + QLatin1String(kMask) + QLatin1Char('"'); break;
            case Masking::allButLastThree: out += lastThreeOnly(token); break;
            case Masking::longNumbers: out += longNumbersHidden(token); break;
            case Masking::none: break;
        }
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
