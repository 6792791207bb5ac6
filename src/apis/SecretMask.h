#pragma once
#include <QString>
#include <limits>

namespace ekyc {

// What the console may show of a text from outside (a body, an answer, a message, a page's line).
//
// In JSON (also broken or cut JSON, and JSON inside a text) a value is printed only when its member
// is one of PrintedMembers; every other value, at any depth, is masked: whole, or, for a number of
// nine digits or more, all but its last three digits. The empty text and null say nothing and stay.
// Free text (a text that is not JSON, a "message", a description) keeps its words but loses its
// numbers of nine digits or more (counted across single spaces, dots and dashes between digit
// groups) but their last three digits, and its e-mail addresses whatever letters they hold. A text
// that is itself JSON is masked as JSON. Long base64 values (images) show as their kind and size.
//
// `maxChars` bounds the result as the console prints it (a control character counts as its escape):
// masking comes first, then the text is cut once, never inside a masked value or a character, and ends
// with how many of the given text's characters were left out. A long text is read only as far as the
// bound needs.
class SecretMask {
public:
    static constexpr qsizetype kWhole = std::numeric_limits<qsizetype>::max();

    static QString body(const QString& text, qsizetype maxChars = kWhole);
    // Addresses lose the value of a "token" parameter.
    static QString url(const QString& address);
    // A line of unknown shape (a web page's console message): both of the above.
    static QString anyText(const QString& text);

    static constexpr const char* kMask = "***";
};

}  // namespace ekyc
