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

constexpr std::array<MaskedMember, 27> kMaskedMembers = {{
    // Secrets.
    {"jwt", Masking::whole},
    {"otp", Masking::whole},
    {"sessionToConfirmed", Masking::whole},
    {"sessionId", Masking::whole},
    {"answerQuestion", Masking::whole},
    // The customer's names, birth date, addresses, e-mail and user names.
    {"name", Masking::whole},
    {"fullName", Masking::whole},
    {"t24FullName", Masking::whole},
    {"nameInCard", Masking::whole},
    {"dob", Masking::whole},
    {"address", Masking::whole},
    {"home", Masking::whole},
    {"addressReceiveCard", Masking::whole},
    {"email", Masking::whole},
    {"emailRegisterZuv", Masking::whole},
    {"vekUserName", Masking::whole},
    {"userNameRegisterZuv", Masking::whole},
    // Numbers that identify the customer: enough is left to tell them apart.
    {"phone", Masking::allButLastThree},
    {"phoneInput", Masking::allButLastThree},
    {"phoneDB", Masking::allButLastThree},
    {"phoneT24", Masking::allButLastThree},
    {"pid", Masking::allButLastThree},
    {"accountNumber", Masking::allButLastThree},
    {"van", Masking::allButLastThree},
    {"debitCardNumber", Masking::allButLastThree},
    {"cif", Masking::allButLastThree},
    {"message", Masking::longNumbers},
}};

// Every member of the customer's permanent, current and card-delivery addresses.
constexpr std::array<const char*, 3> kAddressPrefixes = {"residential", "current", "receiveAtHome"};

// A phone number has 10 digits, an identity-document number 9 or 12.
constexpr qsizetype kLongNumber = 9;

Masking maskingOf(const QString& member) {
    if (member.isEmpty()) return Masking::none;
    for (const MaskedMember& m : kMaskedMembers)
        if (member == QLatin1String(m.name)) return m.masking;
    for (const char* prefix : kAddressPrefixes)
        if (member.startsWith(QLatin1String(prefix))) return Masking::whole;
    return Masking::none;
}

// An image or other binary value sent as text: at least this long, and only base64 characters.
constexpr qsizetype kLongBase64 = 256;

bool isBase64Char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/' ||
           u == '=' || u == '-' || u == '_';
}

// Length of the run of base64 characters at `begin`; JSON's escaped slash counts as one.
qsizetype base64Run(QStringView text, qsizetype begin) {
    qsizetype i = begin;
    while (i < text.size()) {
        if (isBase64Char(text[i])) ++i;
        else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '/') i += 2;
        else break;
    }
    return i - begin;
}

// What a long base64 value is, by its first bytes, and how long it is.
QString base64Summary(QStringView value) {
    struct Kind {
        const char* prefix;
        const char* name;
    };
    static constexpr Kind kinds[] = {{"/9j/", "JPEG image"}, {"\\/9j\\/", "JPEG image"}, {"iVBORw0KGgo", "PNG image"},
                                     {"R0lGOD", "GIF image"}, {"UklGR", "WebP image"}};
    QString kind;
    for (const Kind& k : kinds)
        if (value.startsWith(QLatin1String(k.prefix))) kind = QLatin1Char(' ') + QLatin1String(k.name);
    const qsizetype size = value.size();
    const QString amount = size < 1024 ? QStringLiteral("%1 B").arg(size)
                                       : QStringLiteral("%1 KB").arg(qRound(double(size) / 1024.0));
    return QStringLiteral("<base64%1, %2>").arg(kind, amount);
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Appends `part` with every run of nine digits or more starred but its last three.
void appendWithLongNumbersHidden(QString& out, QStringView part) {
    qsizetype i = 0;
    while (i < part.size()) {
        if (!isAsciiDigit(part[i])) {
            out += part[i++];
            continue;
        }
        qsizetype end = i;
        while (end < part.size() && isAsciiDigit(part[end])) ++end;
        if (end - i >= kLongNumber) {
            out += QString(end - i - 3, QLatin1Char('*'));
            out += part.mid(end - 3, 3);
        } else {
            out += part.mid(i, end - i);
        }
        i = end;
    }
}

// A string token that holds one long base64 value (possibly behind a data-URL head), summarised; an
// empty text when the token is anything else.
QString base64Token(QStringView token) {
    if (token.size() < kLongBase64 + 2 || token.front() != '"' || token.back() != '"') return {};
    QStringView value = token.mid(1, token.size() - 2);
    if (value.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = value.indexOf(QLatin1String(";base64,"));
        if (comma < 0) return {};
        value = value.mid(comma + 8);
    }
    if (value.size() < kLongBase64 || base64Run(value, 0) != value.size()) return {};
    return QLatin1Char('"') + base64Summary(value) + QLatin1Char('"');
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

// A string token whose text is itself JSON (a result handed over as text) with that JSON masked;
// an empty text when the token is anything else.
QString nestedJsonMasked(const QString& token) {
    if (token.size() < 4 || !(token.startsWith(QLatin1String("\"{")) || token.startsWith(QLatin1String("\"[")))) return {};
    try {
        const std::string inner = nlohmann::json::parse(token.toStdString()).get<std::string>();
        if (!nlohmann::json::accept(inner)) return {};
        const QString masked = SecretMask::body(QString::fromStdString(inner));
        return QString::fromStdString(nlohmann::json(masked.toStdString()).dump());
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

}  // namespace

QString SecretMask::text(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype run = base64Run(text, i);
        if (run >= kLongBase64) {
            out += base64Summary(QStringView(text).mid(i, run));
            i += run;
            continue;
        }
        const qsizetype next = i + qMax<qsizetype>(run, 1);
        appendWithLongNumbersHidden(out, QStringView(text).mid(i, next - i));
        i = next;
    }
    static const QRegularExpression email(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+"));
    out.replace(email, QLatin1String(kMask));
    return out;
}

QString SecretMask::anyText(const QString& text) { return SecretMask::text(url(body(text))); }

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
            const bool isValue = colon >= text.size() || text[colon] != ':';
            QString summary;
            if (isValue) summary = base64Token(QStringView(text).mid(i, keyEnd - i));
            if (isValue && summary.isEmpty()) summary = nestedJsonMasked(text.mid(i, keyEnd - i));
            if (!summary.isEmpty()) {
                out += QStringView(text).mid(copied, i - copied);
                out += summary;
                copied = keyEnd;
            }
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
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#\\s\"'<>]*"));
    QString masked = address;
    masked.replace(token, QStringLiteral("\\1") + QLatin1String(kMask));
    return masked;
}

}  // namespace ekyc
