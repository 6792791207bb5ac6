#include "apis/SecretMask.h"

#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/Console.h"

namespace ekyc {
namespace {

enum class Masking { none, whole, allButLastThree, longNumbers };

bool containsAny(const QString& name, std::initializer_list<const char*> fragments) {
    return std::any_of(fragments.begin(), fragments.end(), [&](const char* f) { return name.contains(QLatin1String(f)); });
}
bool isAnyOf(const QString& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
}
bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return name.startsWith(QLatin1String(p)); });
}

// Names and addresses of places and of the bank's branches and products are public: the province
// and branch lists, the chosen delivery branch, a card's product name.
bool isPublicPlaceOrProduct(const QString& name) {
    return name.contains(QLatin1String("branch")) ||
           startsWithAny(name, {"province", "district", "ward", "card", "laststep"});
}

// By family rather than by exact spelling, so that a member the back end adds keeps its data off the
// console. `name` is in lower case.
Masking maskingOfLowerCase(const QString& name) {
    if (name.isEmpty()) return Masking::none;
    if (name == QLatin1String("message")) return Masking::longNumbers;
    // Secrets.
    if (containsAny(name, {"token", "jwt", "otp", "session", "password", "passcode", "answer", "authorization"}))
        return Masking::whole;
    // The identity card's own details, birth date and e-mail.
    if (isAnyOf(name, {"dob", "doe"}) || containsAny(name, {"issue", "expir", "nationality", "origin", "birth", "mail"}))
        return Masking::whole;
    // Numbers that identify the customer: enough is left to tell them apart.
    if (containsAny(name, {"phone", "mobile", "number", "passport", "identity", "cccd", "cmnd"}) ||
        isAnyOf(name, {"pid", "cif", "van"}) || name.endsWith(QLatin1String("idno")) ||
        name.endsWith(QLatin1String("cardno")) || name.endsWith(QLatin1String("accountno")))
        return Masking::allButLastThree;
    // Names (user names included) and addresses: the permanent, current and card-delivery ones whole.
    if (isPublicPlaceOrProduct(name)) return Masking::none;
    if (containsAny(name, {"name", "address", "home", "street"}) || startsWithAny(name, {"residential", "current"}))
        return Masking::whole;
    return Masking::none;
}

// No real member name is longer; a longer key is read as no member of the lists.
constexpr qsizetype kLongestMemberName = 256;

// A phone number has 10 digits, an identity-document number 9 or 12.
constexpr qsizetype kLongNumber = 9;

// The masked text, up to its bound, counted as the console prints it (a line break takes the two
// characters of its escape), so that the console never has to cut it again. Pieces go in whole or not at
// all, except text shown as it is, which may be cut anywhere but inside a character.
class BoundedText {
public:
    explicit BoundedText(qsizetype maxChars) : max_(maxChars) {}

    bool full() const { return full_; }
    qsizetype room() const { return full_ ? 0 : max_ - printed_; }
    // Appends `piece` whole; false (and nothing more goes in) when it does not fit.
    bool add(QStringView piece) {
        const qsizetype size = Console::printedSize(piece);
        if (size > room()) return stop();
        out_ += piece;
        printed_ += size;
        return true;
    }
    // Appends as much of `plain` as fits, never half a surrogate pair; returns how much went in.
    qsizetype addPlain(QStringView plain) {
        const qsizetype room = this->room();
        qsizetype count = 0, size = 0;
        while (count < plain.size() && size + Console::printedSize(plain[count]) <= room)
            size += Console::printedSize(plain[count++]);
        if (count < plain.size()) {
            if (count > 0 && plain[count - 1].isHighSurrogate()) size -= Console::printedSize(plain[--count]);
            stop();
        }
        out_ += plain.left(count);
        printed_ += size;
        return count;
    }
    bool stop() {
        full_ = true;
        return false;
    }
    QString finish(qsizetype leftOut) {
        if (leftOut > 0) out_ += Console::leftOutNote(leftOut);
        return std::move(out_);
    }

private:
    qsizetype max_;
    bool full_ = false;
    QString out_;
    qsizetype printed_ = 0;  // the size of `out_` once printed
};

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

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}
bool isEmailLocalChar(QChar c) {
    return isAsciiLetterOrDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool isDomainLabelChar(QChar c) { return isAsciiLetterOrDigit(c) || c == '-'; }

// Length of the e-mail address that starts at `begin` (a local part, "@", and a domain of two labels
// or more), or 0.
qsizetype emailAt(QStringView text, qsizetype begin) {
    qsizetype at = begin;
    while (at < text.size() && isEmailLocalChar(text[at])) ++at;
    if (at == begin || at >= text.size() || text[at] != '@') return 0;
    qsizetype end = at + 1;
    int labels = 0;
    for (qsizetype i = end;; ++i) {
        const qsizetype labelStart = i;
        while (i < text.size() && isDomainLabelChar(text[i])) ++i;
        if (i == labelStart) break;
        ++labels;
        end = i;
        if (i >= text.size() || text[i] != '.') break;
    }
    return labels >= 2 ? end - begin : 0;
}

// An address starts at the text's start or after a character that cannot belong to one.
bool mayStartEmail(QStringView text, qsizetype at) { return at == 0 || !isEmailLocalChar(text[at - 1]); }

// Where the first e-mail address that starts inside text[begin, end) begins, or `end`. Only the places
// after a character that cannot belong to an address are tried, so the scan stays linear.
qsizetype firstEmailIn(QStringView text, qsizetype begin, qsizetype end) {
    for (qsizetype at = begin + 1; at < end; ++at)
        if (mayStartEmail(text, at) && emailAt(text, at) > 0) return at;
    return end;
}

// Length of the character at `at`: two for a surrogate pair, so that no cut falls between its halves.
qsizetype charLength(QStringView text, qsizetype at) {
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

// Appends `text` with e-mail addresses, long base64 runs and long numbers hidden, unit by unit while the
// units fit; returns how much of `text` went in.
qsizetype appendFreeText(QStringView text, BoundedText& out) {
    qsizetype i = 0;
    QString unit;
    while (i < text.size()) {
        qsizetype next = i;
        const qsizetype email = mayStartEmail(text, i) ? emailAt(text, i) : 0;
        // A base64 run stops where an address starts inside it.
        const qsizetype run = email > 0 ? 0 : firstEmailIn(text, i, i + base64Run(text, i)) - i;
        if (email > 0) {
            unit = QLatin1String(SecretMask::kMask);
            next = i + email;
        } else if (run >= kLongBase64) {
            unit = base64Summary(text.mid(i, run));
            next = i + run;
        } else {
            // A short run holds no start of an address: it goes in whole, its long numbers hidden.
            next = i + (run > 0 ? run : charLength(text, i));
            unit.clear();
            appendWithLongNumbersHidden(unit, text.mid(i, next - i));
        }
        if (!out.add(unit)) return i;
        i = next;
    }
    return i;
}

// End (one past the closing quote) of the string token starting at `begin`; the text's end
// when it is unterminated.
qsizetype stringEnd(QStringView text, qsizetype begin) {
    for (qsizetype i = begin + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// End of the JSON value starting at `begin` (a string, a nested object or array, or a scalar).
qsizetype valueEnd(QStringView text, qsizetype begin) {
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
QString memberName(QStringView token) {
    if (!token.contains(QLatin1Char('\\'))) return token.mid(1, token.size() - 2).toString();
    try {
        return QString::fromStdString(nlohmann::json::parse(token.toString().toStdString()).get<std::string>());
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

Masking maskingOfKey(QStringView token) {
    if (token.size() > kLongestMemberName + 2) return Masking::none;
    return maskingOfLowerCase(memberName(token).toLower());
}

bool isFlag(QStringView token) { return token == QLatin1String("true") || token == QLatin1String("false"); }

// A personal number's value token with all but its last three characters starred. Strings
// and numbers keep their last three; anything else (null, an object) is hidden whole.
QString lastThreeOnly(QStringView token) {
    QString value;
    if (token.startsWith(QLatin1Char('"'))) {
        const bool closed = token.size() > 1 && token.endsWith(QLatin1Char('"'));
        value = closed ? memberName(token) : token.mid(1).toString();
    } else if (!token.isEmpty() && (token[0].isDigit() || token[0] == QLatin1Char('-'))) {
        value = token.toString();
    } else {
        return QLatin1Char('"') + QLatin1String(SecretMask::kMask) + QLatin1Char('"');
    }
    const qsizetype shown = qMin<qsizetype>(3, value.size());
    const QString masked = QString(value.size() - shown, QLatin1Char('*')) + value.right(shown);
    return QString::fromStdString(nlohmann::json(masked.toStdString()).dump());
}

bool mayHoldJson(QStringView token) {
    return token.size() >= 4 && (token.startsWith(QLatin1String("\"{")) || token.startsWith(QLatin1String("\"[")));
}

// A string token whose text is itself JSON (a result handed over as text) with that JSON masked;
// an empty text when the token is anything else.
QString nestedJsonMasked(QStringView token) {
    if (!mayHoldJson(token)) return {};
    try {
        const std::string inner = nlohmann::json::parse(token.toString().toStdString()).get<std::string>();
        if (!nlohmann::json::accept(inner)) return {};
        const QString masked = SecretMask::body(QString::fromStdString(inner));
        return QString::fromStdString(nlohmann::json(masked.toStdString()).dump());
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

// Walks a JSON text once, copying what is shown as it is and putting masked forms in place of the
// values of personal members, until the bound is reached.
class BodyMasker {
public:
    BodyMasker(QStringView text, qsizetype maxChars) : text_(text), out_(maxChars) {}

    QString run() {
        qsizetype i = 0;
        while (i < text_.size() && !out_.full()) {
            if (i - shown_ > out_.room()) break;  // the text shown as it is already fills the bound
            if (text_[i] != '"') {
                ++i;
                continue;
            }
            const qsizetype tokenEnd = stringEnd(text_, i);
            qsizetype colon = tokenEnd;
            while (colon < text_.size() && isSpace(text_[colon])) ++colon;
            const QStringView token = text_.mid(i, tokenEnd - i);
            if (colon < text_.size() && text_[colon] == ':')
                i = member(token, colon);
            else
                i = value(i, token);
        }
        if (!out_.full()) showUpTo(text_.size());
        return out_.finish(text_.size() - shown_);
    }

private:
    // A value that is no personal member's: a long base64 value is summarised, JSON held as text masked.
    qsizetype value(qsizetype begin, QStringView token) {
        const qsizetype end = begin + token.size();
        QString summary = base64Token(token);
        if (summary.isEmpty() && mayHoldJson(token)) {
            if (token.size() > out_.room()) return stopAt(begin);  // cannot be masked and shown whole
            summary = nestedJsonMasked(token);
        }
        if (!summary.isEmpty()) replace(begin, end, summary);
        return end;
    }

    // The member whose name is `key`; returns where the walk goes on.
    qsizetype member(QStringView key, qsizetype colon) {
        const Masking masking = maskingOfKey(key);
        if (masking == Masking::none) return colon;
        qsizetype begin = colon + 1;
        while (begin < text_.size() && isSpace(text_[begin])) ++begin;
        const qsizetype end = valueEnd(text_, begin);
        const QStringView token = text_.mid(begin, end - begin);
        if (isFlag(token)) return end;
        switch (masking) {
            case Masking::whole: replace(begin, end, QStringLiteral("\"%1\"").arg(QLatin1String(SecretMask::kMask))); break;
            case Masking::allButLastThree:
                if (token.size() > out_.room()) return stopAt(begin);
                replace(begin, end, lastThreeOnly(token));
                break;
            case Masking::longNumbers:
                if (!token.startsWith(QLatin1Char('"')) || !showUpTo(begin)) break;
                shown_ = begin + appendFreeText(token, out_);
                break;
            case Masking::none: break;
        }
        return end;
    }

    // Copies the text from where the output stands to `end` as it is; false once the bound is reached.
    bool showUpTo(qsizetype end) {
        shown_ += out_.addPlain(text_.mid(shown_, end - shown_));
        return !out_.full();
    }
    // Puts `masked` in place of the text from `begin` to `end`, or stops before it when it does not fit.
    void replace(qsizetype begin, qsizetype end, QStringView masked) {
        if (showUpTo(begin) && out_.add(masked)) shown_ = end;
    }
    qsizetype stopAt(qsizetype begin) {
        showUpTo(begin);
        out_.stop();
        return begin;
    }

    QStringView text_;
    BoundedText out_;
    qsizetype shown_ = 0;  // the text before it is in the output
};

}  // namespace

QString SecretMask::text(const QString& text, qsizetype maxChars) {
    BoundedText out(maxChars);
    const qsizetype taken = appendFreeText(text, out);
    return out.finish(text.size() - taken);
}

QString SecretMask::anyText(const QString& text) { return SecretMask::text(url(body(text))); }

QString SecretMask::body(const QString& text, qsizetype maxChars) { return BodyMasker(text, maxChars).run(); }

QString SecretMask::url(const QString& address) {
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#\\s\"'<>]*"));
    QString masked = address;
    masked.replace(token, QStringLiteral("\\1") + QLatin1String(kMask));
    return masked;
}

}  // namespace ekyc
