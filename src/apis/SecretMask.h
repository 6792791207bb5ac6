#pragma once
#include <QString>
#include <limits>

namespace ekyc {

// Hides secrets and personal data in texts printed to the console. In JSON texts (also broken ones)
// members are recognised by family, whatever their capitals: secrets (tokens, OTPs, sessions, passwords,
// the security answer), the customer's names, birth date, addresses, e-mail and the identity card's own
// details go whole; phone, identity-document, card and account numbers keep their last three
// characters; numbers of nine digits or more in a "message" too. A flag (true or false) stays. Any long
// base64 value (an image) is shown as its kind and size. Addresses lose the value of a "token" parameter.
//
// `maxChars` bounds the result as the console prints it (a control character counts as its escape):
// masking comes first, then the text is cut once, never inside a masked value or a character, and ends
// with how many of the given text's characters were left out.
class SecretMask {
public:
    static constexpr qsizetype kWhole = std::numeric_limits<qsizetype>::max();

    static QString body(const QString& text, qsizetype maxChars = kWhole);
    // A free text (a server message): runs of nine digits or more starred but their last three,
    // e-mail addresses hidden wherever they start, long base64 runs summarised.
    static QString text(const QString& text, qsizetype maxChars = kWhole);
    static QString url(const QString& address);
    // A line of unknown shape (a web page's console message): everything above.
    static QString anyText(const QString& text);

    static constexpr const char* kMask = "***";
};

}  // namespace ekyc
