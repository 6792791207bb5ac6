#pragma once
#include <QString>
#include <charconv>

namespace ekyc::sdk {

// The shortest decimal text that reads back as the same double, as the diagnostics print numbers.
inline QString shortestText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

}  // namespace ekyc::sdk
