#pragma once
#include <QString>
#include <limits>

#include "platform/Console.h"

namespace ekyc {

// What the console may show of a text from outside (a body, an answer, a message, a page's line).
//
// In JSON (also broken or cut JSON, JSON inside a text or inside a string, and a script's object
// literals with bare names or single quotes) a value is printed only when its member is one of
// PrintedMembers; every other value, at any depth, is masked: whole, or, for a number of nine digits or
// more, all but its last three digits. The empty text and null say nothing and stay. Free text (a text
// that is not JSON, a "message", a description; the strings of such a member's array read as one text)
// keeps its words but loses its numbers of nine digits or more (counted across short runs of blanks,
// dashes, dots, slashes, brackets, commas and invisible characters between digit groups; a date stands
// on its own) but their last three digits, and its e-mail addresses whatever letters they hold. A text
// that is itself JSON is masked as JSON. Long base64 values (images) show as their kind and size.
//
// `maxChars` bounds the result as the console prints it (a control character counts as its escape):
// masking comes first, then the text is cut once, never inside a masked value or a character, and ends
// with how many of the given text's characters were left out. A long text is read only as far as the
// bound needs, so masking takes time in proportion to what is printed.
class SecretMask {
public:
    static constexpr qsizetype kWhole = std::numeric_limits<qsizetype>::max();
    // A console line's room for a text, leaving room for its tag and the note of what was left out.
    static constexpr qsizetype kLine = Console::kMaxLineChars - 128;

    static QString body(const QString& text, qsizetype maxChars = kLine);
    // An address keeps its scheme, host and path; its user information, fragment and query values are
    // masked, but the values of the query's printed members (the free-text ones through the free-text
    // mask). The query is shown decoded.
    static QString url(const QString& address);
    // A line of unknown shape (a web page's console message, Qt's own messages): the addresses wherever
    // they stand in it (one ends where a quote or bracket closes it, else its last query value at a
    // blank) as above, then the whole as a body; bearer tokens and JSON web tokens are masked too.
    static QString anyText(const QString& text, qsizetype maxChars = kLine);

    static constexpr const char* kMask = "***";
};

}  // namespace ekyc
