#pragma once
// IEEE 754 half precision to single precision, exact for every input (subnormals, inf, NaN).

#include <bit>
#include <cstdint>

namespace tflr {

inline float halfToFloat(std::uint16_t h) {
    const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    const std::uint32_t exponent = (h >> 10) & 0x1fu;
    std::uint32_t mantissa = h & 0x3ffu;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Subnormal: normalise the mantissa.
            std::uint32_t shifts = 0;
            while ((mantissa & 0x400u) == 0) {
                mantissa <<= 1;
                ++shifts;
            }
            mantissa &= 0x3ffu;
            bits = sign | ((127u - 14u - shifts) << 23) | (mantissa << 13);
        }
    } else if (exponent == 31) {
        bits = sign | 0x7f800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    }
    return std::bit_cast<float>(bits);
}

}  // namespace tflr
