/*
 * Small shared helpers: random hex, digits and UUID-shaped ids from OpenSSL's generator, the local
 * time via QDateTime, digit tests, phone masking, thousands grouping and a constant-time
 * comparison of equal-length secrets.
 */
#include "Values.h"

#include <QByteArray>
#include <QDateTime>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>

namespace backend {

std::string randomHex(size_t bytes) {
    QByteArray raw(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    return raw.toHex().toStdString();
}

std::string randomDigits(size_t count) {
    std::string out;
    // randomHex(count) gives 2·count hex characters; each character's code modulo 10 becomes a
    // digit ('a', code 97, gives '7'), and the first count are kept.
    for (unsigned char b : randomHex(count)) out += static_cast<char>('0' + (b % 10));
    return out.substr(0, count);
}

std::string requestId() {
    const std::string h = randomHex(16);
    // 16 bytes give 32 hex characters, split 8-4-4-4-12.
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string now(const char* format) {
    const QDateTime t = QDateTime::currentDateTime();
    // A null format gives ISO form, the local time with no offset.
    return (format ? t.toString(QString::fromLatin1(format)) : t.toString(Qt::ISODate)).toStdString();
}

bool allDigits(const std::string& s) {
    // The empty string is not all digits; the unsigned char keeps isdigit defined for bytes above
    // 127.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string maskPhone(const std::string& phone) {
    // Seven characters is the shortest that gets masked: "1234567" becomes "123*567".
    if (phone.size() < 7) return phone;
    return phone.substr(0, 3) + std::string(phone.size() - 6, '*') + phone.substr(phone.size() - 3);
}

std::string formatAmount(long long amount) {
    // Written front to back: inserting into the digits in place trips a false -Wrestrict in GCC 12.
    const std::string digits = std::to_string(amount);
    // A leading minus is skipped so no comma follows it: for "-123", i=0 has 3 digits left and
    // would otherwise get one.
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        grouped.push_back(digits[i]);
        const std::size_t left = digits.size() - 1 - i;
        // A comma goes after a digit with a nonzero multiple of three digits left: "-1234567"
        // gives "-1,234,567".
        if (i >= first && left > 0 && left % 3 == 0) grouped.push_back(',');
    }
    return grouped;
}

bool sameSecret(const std::string& a, const std::string& b) {
    // Lengths are compared first; only equal-length strings reach CRYPTO_memcmp.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace backend
