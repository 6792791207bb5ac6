#pragma once
#include <QString>

namespace ekyc {

// Hides secrets in texts printed to the console: the values of the members "jwt", "otp",
// "sessionToConfirmed" and "answerQuestion" of JSON texts (also of broken JSON), and the
// value of a "token" query parameter of addresses.
class SecretMask {
public:
    static QString body(const QString& text);
    static QString url(const QString& address);

    static constexpr const char* kMask = "***";
};

}  // namespace ekyc
