#include "apis/SecretMask.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "apis/PrintedMembers.h"
#include "platform/Console.h"

namespace ekyc {
namespace {

using Print = PrintedMembers::Print;

// No real member name is longer; a longer name is no member of the table.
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

QString maskText() { return QString::fromLatin1(SecretMask::kMask); }

QString quoted(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    out += text;
    out += QLatin1Char('"');
    return out;
}

// How a text is read: as it is, or as the inside of a JSON string, where an escape ("\u00e9", "\/")
// is one character.
enum class Form { plain, jsonString };

// One character as read: its code point and how many code units it takes.
struct Char {
    char32_t code = 0;
    qsizetype length = 1;
};

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// The code unit that a "\uXXXX" escape at `at` spells, or -1.
int escapedUnit(QStringView text, qsizetype at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

Char charAt(QStringView text, qsizetype at, Form form) {
    const QChar c = text[at];
    if (form == Form::jsonString && c == '\\' && at + 1 < text.size()) {
        if (const int unit = escapedUnit(text, at); unit >= 0) {
            const int low = QChar::isHighSurrogate(char32_t(unit)) ? escapedUnit(text, at + 6) : -1;
            if (low >= 0 && QChar::isLowSurrogate(char32_t(low)))
                return {QChar::surrogateToUcs4(char16_t(unit), char16_t(low)), 12};
            return {char32_t(unit), 6};
        }
        static constexpr struct {
            char16_t escape;
            char32_t code;
        } kEscapes[] = {{'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'b', '\b'}, {'f', '\f'}, {'"', '"'}, {'\\', '\\'}, {'/', '/'}};
        for (const auto& e : kEscapes)
            if (text[at + 1] == e.escape) return {e.code, 2};
    }
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2};
    return {c.unicode(), 1};
}

bool isDigitChar(char32_t c) { return QChar::isDigit(c); }
// What may stand, alone, between two digit groups of one number.
bool isGroupSeparator(char32_t c) { return c == '.' || c == '-' || QChar::category(c) == QChar::Separator_Space; }

// An e-mail address's parts hold any letter or digit, with its accents, and these.
bool isWordChar(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }
bool isApostrophe(char32_t c) { return c == '\'' || c == U'\u2019'; }
bool isLocalPartChar(char32_t c) {
    return isWordChar(c) || isApostrophe(c) || c == '.' || c == '-' || c == '_' || c == '+' || c == '%';
}
// A quote, dot or dash before a local part is the text's own.
bool mayBeginLocalPart(char32_t c) { return isLocalPartChar(c) && !isApostrophe(c) && c != '.' && c != '-'; }
bool isDomainChar(char32_t c) { return isWordChar(c) || c == '-' || c == '_'; }

// A number written as digit groups, a single separator between two groups.
struct DigitRun {
    qsizetype end;
    qsizetype digits;
};

// The number that begins at `at` (no number when no digit is there), read up to `limit`.
DigitRun digitRunAt(QStringView text, qsizetype at, qsizetype limit, Form form) {
    DigitRun run{at, 0};
    qsizetype i = at;
    while (i < limit) {
        const Char c = charAt(text, i, form);
        if (isDigitChar(c.code)) {
            ++run.digits;
            i += c.length;
            run.end = i;
            continue;
        }
        if (run.digits == 0 || !isGroupSeparator(c.code)) break;
        const qsizetype next = i + c.length;
        if (next >= limit || !isDigitChar(charAt(text, next, form).code)) break;
        i = next;
    }
    return run;
}

// The number in [begin, end), `digits` digits long, with its digits starred but the last three.
QString starredNumber(QStringView text, qsizetype begin, qsizetype end, qsizetype digits, Form form) {
    QString out;
    qsizetype seen = 0;
    for (qsizetype i = begin; i < end;) {
        const Char c = charAt(text, i, form);
        if (!isDigitChar(c.code)) out += text.mid(i, c.length);
        else if (++seen > digits - 3) out += QString::fromUcs4(&c.code, 1);
        else out += QLatin1Char('*');
        i += c.length;
    }
    return out;
}

struct Span {
    qsizetype begin;
    qsizetype end;
};

// Finds the e-mail addresses of a text, in order: a local part, "@" and a domain of two labels or
// more, beginning after a character that cannot belong to an address. Each part of the text is read
// once, however often it is asked.
class EmailFinder {
public:
    EmailFinder(QStringView text, qsizetype begin, Form form) : text_(text), form_(form), scan_(begin) {}

    // The first address that begins at `from` or later.
    std::optional<Span> next(qsizetype from) {
        if (found_ && found_->begin >= from) return found_;
        found_.reset();
        if (scan_ < from) {
            // The caller went past a piece it read for itself (JSON inside a text).
            scan_ = from;
            afterAddressChar_ = isLocalPartChar(text_[from - 1].unicode());
        }
        while (scan_ < text_.size() && !found_) step();
        return found_;
    }

private:
    void step() {
        const Char c = charAt(text_, scan_, form_);
        if (afterAddressChar_ || !isLocalPartChar(c.code)) {
            afterAddressChar_ = isLocalPartChar(c.code);
            scan_ += c.length;
            return;
        }
        qsizetype begin = -1;
        while (scan_ < text_.size()) {
            const Char local = charAt(text_, scan_, form_);
            if (!isLocalPartChar(local.code)) break;
            if (begin < 0 && mayBeginLocalPart(local.code)) begin = scan_;
            scan_ += local.length;
        }
        afterAddressChar_ = true;
        if (begin < 0 || scan_ >= text_.size()) return;
        const Char at = charAt(text_, scan_, form_);
        if (at.code != '@') return;
        scan_ += at.length;
        afterAddressChar_ = false;
        const qsizetype end = domainEnd(scan_);
        if (end == scan_) return;
        found_ = Span{begin, end};
        scan_ = end;
        afterAddressChar_ = true;
    }

    // End of the domain of two labels or more that begins at `at`, or `at`.
    qsizetype domainEnd(qsizetype at) const {
        qsizetype i = at, end = at;
        int labels = 0;
        while (true) {
            const qsizetype label = i;
            while (i < text_.size()) {
                const Char c = charAt(text_, i, form_);
                if (!isDomainChar(c.code)) break;
                i += c.length;
            }
            if (i == label) break;
            ++labels;
            end = i;
            if (i >= text_.size()) break;
            const Char dot = charAt(text_, i, form_);
            if (dot.code != '.') break;
            i += dot.length;
        }
        return labels >= 2 ? end : at;
    }

    QStringView text_;
    Form form_;
    qsizetype scan_;
    bool afterAddressChar_ = false;  // the character before `scan_` may belong to an address
    std::optional<Span> found_;
};

bool isSpace(QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a token ends (one past a string's closing quote, or the text's end when it is not closed).
struct TokenEnd {
    qsizetype end;
    bool closed;
};
TokenEnd stringAt(QStringView text, qsizetype begin) {
    for (qsizetype i = begin + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return {i + 1, true};
    }
    return {text.size(), false};
}

bool endsBareToken(QChar c) {
    return isSpace(c) || c == ',' || c == ':' || c == '"' || c == '{' || c == '}' || c == '[' || c == ']';
}

// The member name a string token spells, with JSON escapes resolved.
QString memberName(QStringView token) {
    if (!token.startsWith(QLatin1Char('"'))) return token.toString();
    if (!token.contains(QLatin1Char('\\'))) return token.mid(1, token.size() - 2).toString();
    try {
        return QString::fromStdString(nlohmann::json::parse(token.toString().toStdString()).get<std::string>());
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::optional<Print> printOf(QStringView token) {
    if (token.size() > kLongestMemberName + 2) return std::nullopt;
    return PrintedMembers::of(memberName(token));
}

QString masked(const QString& text);

// A string token whose text is itself a JSON object or array, with that JSON masked; an empty text
// when the token is anything else.
QString nestedJsonMasked(QStringView token) {
    try {
        const std::string inner = nlohmann::json::parse(token.toString().toStdString()).get<std::string>();
        const size_t first = inner.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || (inner[first] != '{' && inner[first] != '[') || !nlohmann::json::accept(inner))
            return {};
        return QString::fromStdString(nlohmann::json(masked(QString::fromStdString(inner)).toStdString())
                                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

// Reads a text once, copying what may be shown as it is and putting masked forms in place of the rest,
// until the bound is reached.
class Masker {
public:
    Masker(QStringView text, qsizetype maxChars) : text_(text), out_(maxChars) {}

    QString run() {
        // A text that is a JSON array; objects are found wherever they begin.
        const qsizetype first = firstNonSpace(0);
        const qsizetype rest = startsJsonArray(first) ? json(first) : 0;
        freeText(rest, text_.size(), Form::plain);
        if (!out_.full()) showUpTo(text_.size());
        return out_.finish(text_.size() - shown_);
    }

private:
    struct Level {
        bool object;
        std::optional<Print> print;  // an object's: its current member's; an array's: its member's
    };

    qsizetype firstNonSpace(qsizetype from) const {
        while (from < text_.size() && isSpace(text_[from])) ++from;
        return from;
    }
    bool startsJsonObject(qsizetype at) const {
        if (at >= text_.size() || text_[at] != '{') return false;
        const qsizetype next = firstNonSpace(at + 1);
        return next < text_.size() && text_[next] == '"';
    }
    bool startsJsonArray(qsizetype at) const {
        if (at >= text_.size() || text_[at] != '[') return false;
        const qsizetype next = firstNonSpace(at + 1);
        return next < text_.size() && QStringView(u"{[\"]").contains(text_[next]);
    }
    qsizetype bareEnd(qsizetype begin) const {
        while (begin < text_.size() && !endsBareToken(text_[begin])) ++begin;
        return begin;
    }
    // The plain text already read fills the bound: nothing after it can be shown.
    bool boundReached(qsizetype at) const { return out_.full() || at - shown_ > out_.room(); }

    // Free text in [begin, end): e-mail addresses, long base64 runs and long numbers are masked; in a
    // plain text, JSON objects are masked as JSON.
    void freeText(qsizetype begin, qsizetype end, Form form) {
        EmailFinder emails(text_.first(end), begin, form);
        qsizetype i = begin;
        while (i < end && !boundReached(i)) {
            const std::optional<Span> email = emails.next(i);
            const qsizetype limit = email ? email->begin : end;
            if (i == limit) {
                replace(i, email->end, maskText());
                i = email->end;
            } else if (form == Form::plain && startsJsonObject(i)) {
                i = json(i);
            } else if (const qsizetype run = qMin(base64Run(text_, i), limit - i); run >= kLongBase64) {
                replace(i, i + run, base64Summary(text_.mid(i, run)));
                i += run;
            } else {
                // A short run holds no long base64 value: it is read once, for its numbers.
                const qsizetype runEnd = run > 0 ? i + run : i + charAt(text_, i, form).length;
                i = hideLongNumbers(i, runEnd, limit, form);
            }
        }
    }

    // Masks the long numbers that begin in [begin, end), each read up to `limit`; returns where the
    // text after them begins.
    qsizetype hideLongNumbers(qsizetype begin, qsizetype end, qsizetype limit, Form form) {
        qsizetype i = begin;
        while (i < end && !out_.full()) {
            const DigitRun number = digitRunAt(text_, i, limit, form);
            if (number.digits == 0) {
                i += charAt(text_, i, form).length;
                continue;
            }
            if (number.digits >= kLongNumber)
                replace(i, number.end, starredNumber(text_, i, number.end, number.digits, form));
            i = number.end;
        }
        return qMax(i, end);
    }

    // Walks the JSON object or array that begins at `begin`; returns where it ends.
    qsizetype json(qsizetype begin) {
        std::vector<Level> levels;
        qsizetype i = begin;
        while (i < text_.size() && !boundReached(i)) {
            const QChar c = text_[i];
            if (c == '{' || c == '[') {
                // An object's members speak for themselves; an array's elements are its member's values.
                std::optional<Print> print;
                if (c == '[' && !levels.empty()) print = levels.back().print;
                levels.push_back({c == '{', print});
                ++i;
            } else if (c == '}' || c == ']') {
                levels.pop_back();
                if (levels.empty()) return i + 1;
                ++i;
            } else if (c == ',') {
                if (levels.back().object) levels.back().print.reset();
                ++i;
            } else if (isSpace(c) || c == ':') {
                ++i;
            } else {
                i = token(i, levels.back());
            }
        }
        return i;
    }

    // The name or value that begins at `begin`; returns its end.
    qsizetype token(qsizetype begin, Level& level) {
        const TokenEnd tokenEnd = text_[begin] == '"' ? stringAt(text_, begin) : TokenEnd{bareEnd(begin), true};
        const qsizetype end = tokenEnd.end;
        const qsizetype after = firstNonSpace(end);
        if (after < text_.size() && text_[after] == ':') {
            if (level.object) level.print = printOf(text_.mid(begin, end - begin));
            // A name may itself be data (a map keyed by phone numbers).
            freeTextOf(begin, tokenEnd);
        } else if (text_[begin] == '"') {
            stringValue(begin, tokenEnd, level.print);
        } else {
            bareValue(begin, end, level.print);
        }
        return end;
    }

    void freeTextOf(qsizetype begin, TokenEnd end) {
        if (text_[begin] == '"')
            freeText(begin + 1, end.closed ? end.end - 1 : end.end, Form::jsonString);
        else
            freeText(begin, end.end, Form::plain);
    }

    void stringValue(qsizetype begin, TokenEnd tokenEnd, std::optional<Print> print) {
        const qsizetype end = tokenEnd.end;
        const QStringView token = text_.mid(begin, end - begin);
        const QString summary = base64Token(token);
        if (!summary.isEmpty()) return replace(begin, end, summary);
        const qsizetype contentBegin = begin + 1, contentEnd = tokenEnd.closed ? end - 1 : end;
        if (contentBegin == contentEnd) return;  // the empty text says nothing
        const qsizetype first = firstNonSpace(contentBegin);
        if (print && tokenEnd.closed && first < contentEnd && (text_[first] == '{' || text_[first] == '[')) {
            if (token.size() > out_.room()) return stopAt(begin);  // cannot be masked and shown whole
            const QString nested = nestedJsonMasked(token);
            if (!nested.isEmpty()) return replace(begin, end, nested);
        }
        if (print == Print::asIs) return;
        if (print == Print::freeText) return freeText(contentBegin, contentEnd, Form::jsonString);
        maskValue(begin, end, contentBegin, contentEnd, Form::jsonString);
    }

    void bareValue(qsizetype begin, qsizetype end, std::optional<Print> print) {
        if (print == Print::asIs || text_.mid(begin, end - begin) == QLatin1String("null")) return;
        if (print == Print::freeText) return freeText(begin, end, Form::plain);
        maskValue(begin, end, begin, end, Form::plain);
    }

    // A value that no member lets the console show: a number of nine digits or more keeps its last
    // three digits, anything else goes whole.
    void maskValue(qsizetype begin, qsizetype end, qsizetype contentBegin, qsizetype contentEnd, Form form) {
        const qsizetype digitsBegin = contentBegin + (text_[contentBegin] == '+' ? 1 : 0);
        const DigitRun number = digitRunAt(text_, digitsBegin, contentEnd, form);
        if (number.digits < kLongNumber || number.end != contentEnd)
            return replace(begin, end, quoted(maskText()));
        if (end - begin > out_.room()) return stopAt(begin);
        const QStringView sign = text_.mid(contentBegin, digitsBegin - contentBegin);
        replace(begin, end, quoted(sign.toString() + starredNumber(text_, digitsBegin, contentEnd, number.digits, form)));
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
    void stopAt(qsizetype begin) {
        showUpTo(begin);
        out_.stop();
    }

    QStringView text_;
    BoundedText out_;
    qsizetype shown_ = 0;  // the text before it is in the output
};

QString masked(const QString& text) { return Masker(text, SecretMask::kWhole).run(); }

}  // namespace

QString SecretMask::body(const QString& text, qsizetype maxChars) { return Masker(text, maxChars).run(); }

QString SecretMask::anyText(const QString& text) { return body(url(text)); }

QString SecretMask::url(const QString& address) {
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#\\s\"'<>]*"));
    QString masked = address;
    masked.replace(token, QStringLiteral("\\1") + QLatin1String(kMask));
    return masked;
}

}  // namespace ekyc
