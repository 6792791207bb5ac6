#include "apis/SecretMask.h"

#include <QStringList>
#include <QUrl>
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

const QString& maskText() {
    static const QString mask = QString::fromLatin1(SecretMask::kMask);
    return mask;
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
// Characters that take no room on screen (a zero-width space, a soft hyphen).
bool isInvisible(char32_t c) { return QChar::category(c) == QChar::Other_Format; }
// What may stand between two digit groups of one number, in a short run: spaces of any width, the
// punctuation numbers are written with, and invisible characters.
bool isGroupSeparator(char32_t c) {
    return QChar::isSpace(c) || isInvisible(c) || QChar::category(c) == QChar::Punctuation_Dash || c == '.' || c == ',' ||
           c == '/' || c == '(' || c == ')' || c == '_';
}
// "0912  345  678", "(091) 234 5678", "123 - 456 - 789"; invisible characters count apart.
constexpr int kMostSeparators = 3;
constexpr int kMostInvisible = 8;

// An e-mail address's parts hold any letter or digit, with its accents, and these.
bool isWordChar(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }
bool isApostrophe(char32_t c) { return c == '\'' || c == U'\u2019'; }
bool isLocalPartChar(char32_t c) {
    return isWordChar(c) || isApostrophe(c) || c == '.' || c == '-' || c == '_' || c == '+' || c == '%';
}
// A quote, dot or dash before a local part is the text's own.
bool mayBeginLocalPart(char32_t c) { return isLocalPartChar(c) && !isApostrophe(c) && c != '.' && c != '-'; }
bool isDomainChar(char32_t c) { return isWordChar(c) || c == '-' || c == '_'; }

// A number written as digit groups, a short run of separators between two groups.
struct DigitRun {
    qsizetype end;
    qsizetype digits;
};

// How many digits follow `at` (read up to `limit`), and where they end.
DigitRun digitsAt(QStringView text, qsizetype at, qsizetype limit, Form form) {
    DigitRun run{at, 0};
    while (run.end < limit) {
        const Char c = charAt(text, run.end, form);
        if (!isDigitChar(c.code)) break;
        ++run.digits;
        run.end += c.length;
    }
    return run;
}

// A date that begins at `at` ("01/02/2024", "2024-02-01", "1.2.2024"): it stands on its own, so that a
// date beside a time or another date reads as it is.
std::optional<DigitRun> dateAt(QStringView text, qsizetype at, qsizetype limit, Form form) {
    qsizetype groups[3] = {};
    DigitRun date{at, 0};
    char32_t separator = 0;
    for (qsizetype& group : groups) {
        if (&group != groups) {
            if (date.end >= limit) return std::nullopt;
            const Char c = charAt(text, date.end, form);
            if ((c.code != '/' && c.code != '-' && c.code != '.') || (separator && separator != c.code)) return std::nullopt;
            separator = c.code;
            date.end += c.length;
        }
        const DigitRun digits = digitsAt(text, date.end, limit, form);
        if (digits.digits == 0) return std::nullopt;
        group = digits.digits;
        date = {digits.end, date.digits + digits.digits};
    }
    const auto dayOrMonth = [](qsizetype n) { return n == 1 || n == 2; };
    if ((dayOrMonth(groups[0]) && dayOrMonth(groups[1]) && groups[2] == 4) ||
        (groups[0] == 4 && dayOrMonth(groups[1]) && dayOrMonth(groups[2])))
        return date;
    return std::nullopt;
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

    // The first address that begins at `from` or later, and before `horizon` (the text past it cannot
    // be shown); one that begins later is found by a later call with a later horizon.
    std::optional<Span> next(qsizetype from, qsizetype horizon) {
        if (found_ && found_->begin >= from) return found_;
        found_.reset();
        if (scan_ < from) {
            // The caller went past a piece it read for itself (JSON inside a text).
            scan_ = from;
            afterAddressChar_ = isLocalPartChar(text_[from - 1].unicode());
        }
        while (scan_ < text_.size() && scan_ < horizon && !found_) step();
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

// JSON quotes its strings with '"'; a script's object literal may also use '\''.
bool isQuote(QChar c) { return c == '"' || c == '\''; }

// Where a token ends (one past a string's closing quote, or the text's end when it is not closed).
struct TokenEnd {
    qsizetype end;
    bool closed;
};
TokenEnd stringAt(QStringView text, qsizetype begin) {
    const QChar quote = text[begin];
    for (qsizetype i = begin + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == quote)
            return {i + 1, true};
    }
    return {text.size(), false};
}

bool endsBareToken(QChar c) {
    return isSpace(c) || c == ',' || c == ':' || c == '"' || c == '{' || c == '}' || c == '[' || c == ']';
}

// A name a script writes without quotes.
bool isBareNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// The inside of a JSON string with its escapes resolved; nothing when an escape is not one.
std::optional<QString> unescaped(QStringView content) {
    QString out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size();) {
        const Char c = charAt(content, i, Form::jsonString);
        if (content[i] == '\\' && c.length == 1) return std::nullopt;
        if (QChar::requiresSurrogates(c.code)) {
            out += QChar(QChar::highSurrogate(c.code));
            out += QChar(QChar::lowSurrogate(c.code));
        } else {
            out += QChar(char16_t(c.code));
        }
        i += c.length;
    }
    return out;
}

// `text` as a JSON string, quotes included.
QString jsonString(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u == '\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || c.isSurrogate()) {
            // A half of a surrogate pair stays only as its escape.
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// The member name a token spells: a string's with its escapes resolved, a bare name as it is. A name
// with an escape that is none names no member.
QString memberName(QStringView token) {
    if (!isQuote(token.front())) return token.toString();
    const QStringView content = token.mid(1, token.size() - (token.size() > 1 && token.back() == token.front() ? 2 : 1));
    return unescaped(content).value_or(QString());
}

std::optional<Print> printOf(QStringView token) {
    if (token.size() > kLongestMemberName + 2) return std::nullopt;
    return PrintedMembers::of(memberName(token));
}

QString masked(const QString& text);

// The inside of a JSON string that holds JSON, masked and written back as a JSON string. `anywhere`:
// the JSON may stand anywhere in a text (a message); otherwise the whole string must be JSON. Nothing
// when the string holds no such JSON or an escape is not one.
std::optional<QString> nestedJsonMasked(QStringView content, bool anywhere) {
    const std::optional<QString> inner = unescaped(content);
    if (!inner) return std::nullopt;
    if (!anywhere && !nlohmann::json::accept(inner->toStdString())) return std::nullopt;
    return jsonString(masked(*inner));
}

// A string whose first character (after blanks) begins JSON.
bool beginsJson(QStringView content) {
    const QStringView trimmed = content.trimmed();
    return !trimmed.isEmpty() && (trimmed.front() == '{' || trimmed.front() == '[');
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
    // "{" and a quoted name, or a bare name and a colon as a script writes it.
    bool startsJsonObject(qsizetype at) const {
        if (at >= text_.size() || text_[at] != '{') return false;
        const qsizetype next = firstNonSpace(at + 1);
        if (next < text_.size() && isQuote(text_[next])) return true;
        qsizetype nameEnd = next;
        while (nameEnd < text_.size() && nameEnd - next <= kLongestMemberName && isBareNameChar(text_[nameEnd])) ++nameEnd;
        const qsizetype colon = firstNonSpace(nameEnd);
        return nameEnd > next && colon < text_.size() && text_[colon] == ':';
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
    // How far the text is searched for what to mask: past what the bound lets show, by as much as a
    // number that begins before the bound may need to be read whole.
    qsizetype horizon() const {
        constexpr qsizetype kNumberReach = 256;
        return shown_ + qMin(out_.room(), text_.size()) + kNumberReach;
    }

    // Free text in [begin, end): e-mail addresses, long base64 runs and long numbers are masked; in a
    // plain text, JSON objects are masked as JSON. `pieces`: the text goes on in the next string of its
    // array, and a number may run on into it.
    void freeText(qsizetype begin, qsizetype end, Form form, bool pieces = false) {
        if (begin >= end) return;
        EmailFinder emails(text_.first(end), begin, form);
        qsizetype i = begin;
        while (i < end && !boundReached(i)) {
            const std::optional<Span> email = emails.next(i, horizon());
            const qsizetype limit = email ? email->begin : end;
            if (email && i == limit) {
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
                i = hideLongNumbers(i, runEnd, limit, form, pieces && limit == end);
            }
        }
    }

    // Masks the long numbers that begin in [begin, end), each read up to `limit`; returns where the
    // text after them begins.
    qsizetype hideLongNumbers(qsizetype begin, qsizetype end, qsizetype limit, Form form, bool pieces) {
        qsizetype i = begin;
        while (i < end && !out_.full()) {
            const DigitRun number = numberAt(i, limit, form, pieces);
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

    // The number that begins at `at` (no number when no digit is there), read up to `limit`, and on
    // into the next pieces when `pieces`.
    DigitRun numberAt(qsizetype at, qsizetype limit, Form form, bool pieces) const {
        if (const std::optional<DigitRun> date = dateAt(text_, at, limit, form)) return *date;
        DigitRun run{at, 0};
        qsizetype i = at;
        while (true) {
            std::optional<Char> c;
            while ((c = charOfPieces(i, limit, form, pieces)) && isDigitChar(c->code)) {
                ++run.digits;
                i += c->length;
                run.end = i;
            }
            if (run.digits == 0) return run;
            int visible = 0, invisible = 0;
            bool comma = false;
            while ((c = charOfPieces(i, limit, form, pieces)) && isGroupSeparator(c->code)) {
                if (isInvisible(c->code)) {
                    ++invisible;
                } else {
                    ++visible;
                    comma = c->code == ',';
                }
                if (visible > kMostSeparators || invisible > kMostInvisible) return run;
                i += c->length;
            }
            // A comma alone groups the thousands of an amount; a date stands on its own.
            if (!c || !isDigitChar(c->code) || (visible == 1 && comma && invisible == 0) ||
                dateAt(text_, i, limit, form))
                return run;
        }
    }

    // The character at `i`; at the end of a piece whose text goes on, the first one of the next piece
    // (`i` and `limit` then move there); nothing at the end.
    std::optional<Char> charOfPieces(qsizetype& i, qsizetype& limit, Form form, bool pieces) const {
        while (pieces && i == limit && limit < text_.size() && text_[limit] == '"') {
            qsizetype next = firstNonSpace(limit + 1);
            if (next >= text_.size() || text_[next] != ',') break;
            next = firstNonSpace(next + 1);
            if (next >= text_.size() || text_[next] != '"') break;
            const TokenEnd piece = stringAt(text_, next);
            i = next + 1;
            limit = piece.closed ? piece.end - 1 : piece.end;
        }
        if (i >= limit) return std::nullopt;
        return charAt(text_, i, form);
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
        const TokenEnd tokenEnd = isQuote(text_[begin]) ? stringAt(text_, begin) : TokenEnd{bareEnd(begin), true};
        const qsizetype end = tokenEnd.end;
        const qsizetype after = firstNonSpace(end);
        if (after < text_.size() && text_[after] == ':') {
            if (level.object) level.print = printOf(text_.mid(begin, end - begin));
            // A name may itself be data (a map keyed by phone numbers).
            freeTextOf(begin, tokenEnd);
        } else if (isQuote(text_[begin])) {
            stringValue(begin, tokenEnd, level);
        } else {
            bareValue(begin, end, level.print);
        }
        return end;
    }

    void freeTextOf(qsizetype begin, TokenEnd end) {
        if (isQuote(text_[begin]))
            freeText(begin + 1, end.closed ? end.end - 1 : end.end, Form::jsonString);
        else
            freeText(begin, end.end, Form::plain);
    }

    void stringValue(qsizetype begin, TokenEnd tokenEnd, const Level& level) {
        const std::optional<Print> print = level.print;
        const qsizetype end = tokenEnd.end;
        const QChar quote = text_[begin];
        const qsizetype contentBegin = begin + 1, contentEnd = tokenEnd.closed ? end - 1 : end;
        // The pieces of a text written as an array read as one text.
        const bool pieces = print == Print::freeText && !level.object;
        if (shown_ > begin) return freeText(qMax(shown_, contentBegin), contentEnd, Form::jsonString, pieces);
        const QStringView token = text_.mid(begin, end - begin);
        const QString summary = base64Token(token);
        if (!summary.isEmpty()) return replace(begin, end, summary);
        if (contentBegin == contentEnd) return;  // the empty text says nothing
        const QStringView content = text_.mid(contentBegin, contentEnd - contentBegin);
        // JSON written inside a string: a whole payload, or anywhere in a text written for people.
        const bool anywhere = print == Print::freeText && content.contains(QLatin1Char('{'));
        if (print && quote == '"' && tokenEnd.closed && (anywhere || beginsJson(content))) {
            if (token.size() > out_.room()) return stopAt(begin);  // cannot be masked and shown whole
            if (const std::optional<QString> nested = nestedJsonMasked(content, anywhere)) return replace(begin, end, *nested);
        }
        if (print == Print::asIs) return;
        if (print == Print::freeText) return freeText(contentBegin, contentEnd, Form::jsonString, pieces);
        maskValue(begin, end, contentBegin, contentEnd, Form::jsonString);
    }

    void bareValue(qsizetype begin, qsizetype end, std::optional<Print> print) {
        if (print == Print::asIs || text_.mid(begin, end - begin) == QLatin1String("null")) return;
        if (print == Print::freeText) return freeText(begin, end, Form::plain);
        maskValue(begin, end, begin, end, Form::plain);
    }

    // A value that no member lets the console show: a number of nine digits or more keeps its last
    // three digits, anything else goes whole. A quoted value keeps its quotes.
    void maskValue(qsizetype begin, qsizetype end, qsizetype contentBegin, qsizetype contentEnd, Form form) {
        const QChar quote = contentBegin > begin ? text_[begin] : QLatin1Char('"');
        const auto quoted = [quote](const QString& value) { return quote + value + quote; };
        const qsizetype digitsBegin = contentBegin + (text_[contentBegin] == '+' ? 1 : 0);
        const DigitRun number = numberAt(digitsBegin, contentEnd, form, false);
        if (number.digits < kLongNumber || number.end != contentEnd) return replace(begin, end, quoted(maskText()));
        if (end - begin > out_.room()) return stopAt(begin);
        const QStringView sign = text_.mid(contentBegin, digitsBegin - contentBegin);
        replace(begin, end, quoted(sign.toString() + starredNumber(text_, digitsBegin, contentEnd, number.digits, form)));
    }

    // Copies the text from where the output stands to `end` as it is; false once the bound is reached.
    bool showUpTo(qsizetype end) {
        if (end > shown_) shown_ += out_.addPlain(text_.mid(shown_, end - shown_));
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

// What ends an address in a text, or one of its parts: blanks do not, since an address may be printed
// with its query decoded ("name=NGUYEN VAN AN").
bool endsAddressPart(QChar c) {
    return c == '"' || c == '\'' || c == '`' || c == '<' || c == '>' || c == '{' || c == '}' || c == '[' || c == ']' ||
           c.category() == QChar::Other_Control;
}
// What closes a quoted or bracketed address: everything before it belongs to the address.
bool closesAddress(QChar c) { return c == '"' || c == '\'' || c == '`' || c == '>' || c == '}' || c == ']'; }

bool isSchemeChar(QChar c) { return c.isLetterOrNumber() || c == '+' || c == '.' || c == '-'; }

// One query parameter as it reads decoded: its name shows when the table knows it (or through the
// free-text mask when it does not, as a name may itself be data), its value by the name's rule.
QString shownParameter(const QString& parameter) {
    const qsizetype equals = parameter.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? parameter : parameter.left(equals);
    const std::optional<Print> print = PrintedMembers::of(name);
    const QString shownName = print ? name : masked(name);
    if (equals < 0) return shownName;
    const QString value = parameter.mid(equals + 1);
    if (value.isEmpty() || print == Print::asIs) return shownName + QLatin1Char('=') + value;
    if (print == Print::freeText) return shownName + QLatin1Char('=') + masked(value);
    return shownName + QLatin1Char('=') + maskText();
}

// A query, decoded first so that an encoded name or separator ("token%3D...") is read as the server
// reads it.
QString shownQuery(QStringView query) {
    const QString decoded = QUrl::fromPercentEncoding(query.toUtf8());
    QStringList shown;
    for (const QString& parameter : decoded.split(QLatin1Char('&'))) shown << shownParameter(parameter);
    return shown.join(QLatin1Char('&'));
}

// Reads a text for the addresses in it: each keeps its scheme, host and path; its user information,
// its query's values (but those of the printed members) and its fragment are masked. Every part of the
// text is read a bounded number of times, however many addresses begin in it. `oneAddress`: the text is
// an address and nothing else, so its end closes it.
class AddressMasker {
public:
    AddressMasker(QStringView text, bool oneAddress) : text_(text), oneAddress_(oneAddress) {}

    QString run() {
        out_.reserve(text_.size());
        qsizetype i = 0;
        while (i < text_.size()) {
            const QChar c = text_[i];
            if (c == ':' && text_.mid(i).startsWith(QLatin1String("://")) && schemeBefore(i)) {
                i = authority(i + 3);
            } else if (c == '?' && i + 1 < text_.size() && !text_[i + 1].isSpace() && !endsAddressPart(text_[i + 1])) {
                const qsizetype end = partEnd(i + 1, true);
                out_ += QLatin1Char('?') + shownQuery(text_.mid(i + 1, end - i - 1));
                i = end;
                inAddress_ = true;
            } else if (c == '#' && inAddress_) {
                const qsizetype end = partEnd(i + 1, false);
                out_ += QLatin1Char('#');
                if (end > i + 1) out_ += maskText();
                i = end;
            } else {
                if (c.isSpace() || endsAddressPart(c)) inAddress_ = false;
                out_ += c;
                ++i;
            }
        }
        return std::move(out_);
    }

private:
    // A scheme ends at `colon`: a letter, then letters, digits, "+", "." or "-", at the start of a word.
    bool schemeBefore(qsizetype colon) const {
        qsizetype begin = colon;
        while (begin > 0 && isSchemeChar(text_[begin - 1])) --begin;
        while (begin < colon && !text_[begin].isLetter()) ++begin;
        return begin < colon;
    }
    // Copies "://" and the host; user information before it is masked. Returns where the path begins.
    qsizetype authority(qsizetype begin) {
        out_ += QLatin1String("://");
        inAddress_ = true;
        qsizetype end = begin;
        while (end < text_.size() && !text_[end].isSpace() && !endsAddressPart(text_[end]) &&
               !QStringView(u"/?#").contains(text_[end]))
            ++end;
        const qsizetype at = text_.mid(begin, end - begin).lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            out_ += maskText() + QLatin1Char('@');
            begin += at + 1;
        }
        out_ += text_.mid(begin, end - begin);
        return end;
    }

    // Where the query (`query`) or the fragment that begins at `begin` ends: at what ends an address part
    // (a query also at "#"). Unless a quote or bracket closes the address, its last parameter ends at a
    // blank: the words after it are the text's own.
    qsizetype partEnd(qsizetype begin, bool query) {
        if (begin > enderAt_) {
            // The next character that ends an address part, and the last "&" before it.
            enderAt_ = begin;
            lastAmpersand_ = -1;
            while (enderAt_ < text_.size() && !endsAddressPart(text_[enderAt_])) {
                if (text_[enderAt_] == '&') lastAmpersand_ = enderAt_;
                ++enderAt_;
            }
        }
        if (begin > hashAt_) {
            hashAt_ = begin;
            while (hashAt_ < enderAt_ && text_[hashAt_] != '#') ++hashAt_;
        }
        qsizetype end = query ? qMin(hashAt_, enderAt_) : enderAt_;
        const bool closed = end < text_.size() ? text_[end] == '#' || closesAddress(text_[end]) : oneAddress_;
        if (!closed) {
            qsizetype blank = query && lastAmpersand_ >= begin ? lastAmpersand_ + 1 : begin;
            while (blank < end && !text_[blank].isSpace()) ++blank;
            end = blank;
        }
        while (end > begin && text_[end - 1].isSpace()) --end;
        return end;
    }

    QStringView text_;
    bool oneAddress_;
    QString out_;
    bool inAddress_ = false;      // what is read belongs to an address
    qsizetype enderAt_ = -1;      // the first character at or after the last part's start that ends one
    qsizetype lastAmpersand_ = -1;  // the last "&" before it, or -1
    qsizetype hashAt_ = -1;       // the first "#" at or after the last part's start, or `enderAt_`
};

// Credentials a text of unknown shape may carry: a bearer token, a JSON web token.
class CredentialMasker {
public:
    explicit CredentialMasker(QStringView text) : text_(text) {}

    QString run() {
        QString out;
        out.reserve(text_.size());
        qsizetype shown = 0;
        for (qsizetype i = 0; i < text_.size();) {
            const Span token = credentialAt(i);
            if (token.end == token.begin) {
                ++i;
                continue;
            }
            out += text_.mid(shown, token.begin - shown);
            out += maskText();
            shown = i = token.end;
        }
        out += text_.mid(shown);
        return out;
    }

private:
    static bool isTokenChar(QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || QStringView(u"-._~+/=").contains(c);
    }
    static bool isBase64UrlChar(QChar c) { return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == '-' || c == '_'; }

    qsizetype runOf(qsizetype at, bool (*belongs)(QChar)) const {
        while (at < text_.size() && belongs(text_[at])) ++at;
        return at;
    }

    // The token to mask that begins at `at`: a bearer token (after its scheme's name, which stays) or a
    // JSON web token (three base64url parts, the first one a JSON object's); an empty span when none.
    Span credentialAt(qsizetype at) const {
        const Span none{at, at};
        if (at > 0 && isBase64UrlChar(text_[at - 1])) return none;
        static const QString kBearer = QStringLiteral("bearer");
        if (text_.mid(at).startsWith(kBearer, Qt::CaseInsensitive)) {
            qsizetype begin = at + kBearer.size();
            const qsizetype blanks = begin;
            while (begin < text_.size() && (text_[begin] == ' ' || text_[begin] == '\t')) ++begin;
            const qsizetype end = runOf(begin, isTokenChar);
            if (begin > blanks && end > begin) return {begin, end};
        }
        if (text_.mid(at).startsWith(QLatin1String("eyJ"))) {
            qsizetype end = at;
            for (int part = 0; part < 3; ++part) {
                const qsizetype partEnd = runOf(end, isBase64UrlChar);
                if (part < 2 && (partEnd == end || partEnd >= text_.size() || text_[partEnd] != '.')) return none;
                end = part < 2 ? partEnd + 1 : partEnd;
            }
            return {at, end};
        }
        return none;
    }

    QStringView text_;
};

}  // namespace

QString SecretMask::body(const QString& text, qsizetype maxChars) { return Masker(text, maxChars).run(); }

QString SecretMask::anyText(const QString& text, qsizetype maxChars) {
    return body(CredentialMasker(AddressMasker(text, false).run()).run(), maxChars);
}

QString SecretMask::url(const QString& address) { return AddressMasker(address, true).run(); }

}  // namespace ekyc
