#pragma once
// Small value helpers the handlers share: random identifiers, the clock, digit checks, masks.
#include <cstddef>
#include <string>

namespace backend {

std::string randomHex(size_t bytes);
std::string randomDigits(size_t count);
// A random UUID-shaped request id.
std::string requestId();
// The local time in ISO form, or in a QDateTime `format`.
std::string now(const char* format = nullptr);

bool allDigits(const std::string& s);
// "0912345678" -> "091****678"; shorter values are returned as they are.
std::string maskPhone(const std::string& phone);
// "1234567" -> "1,234,567".
std::string formatAmount(long long amount);
// Compares secrets in a time that does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

}  // namespace backend
