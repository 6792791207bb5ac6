#pragma once
#include <QString>

namespace ekyc {

// Hides secrets and personal data in texts printed to the console. In JSON texts (also broken ones):
// secrets (token, OTP, sessions, the security answer) and the customer's names, birth date, address
// members, e-mail and user names go whole; phone, identity-document, account and card numbers keep
// their last three characters; numbers of nine digits or more in a "message" too. Any long base64
// value (an image) is shown as its kind and size. Addresses lose the value of a "token" parameter.
class SecretMask {
public:
    static QString body(const QString& text);
    // A free text (a server message): runs of nine digits or more starred but their last three,
    // e-mail addresses hidden, long base64 runs summarised.
    static QString text(const QString& text);
    static QString url(const QString& address);
    // A line of unknown shape (a web page's console message): everything above.
    static QString anyText(const QString& text);

    static constexpr const char* kMask = "***";
};

}  // namespace ekyc
