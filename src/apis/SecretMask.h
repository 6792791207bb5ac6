#pragma once
#include <QString>

namespace ekyc {

// Hides secrets in texts printed to the console: the values of the members "jwt", "otp",
// "sessionToConfirmed", "sessionId" and "answerQuestion" of JSON texts (also of broken JSON),
// and the value of a "token" query parameter of addresses. The customer's phone and
// identity-document numbers ("phone", "phoneInput", "phoneDB", "phoneT24", "pid") keep only
// their last three characters, and so do numbers of nine digits or more in the "message" text.
class SecretMask {
public:
    static QString body(const QString& text);
    // A free text (a server message) with every run of nine digits or more starred but its last three.
    static QString text(const QString& text);
    static QString url(const QString& address);

    static constexpr const char* kMask = "***";
};

}  // namespace ekyc
