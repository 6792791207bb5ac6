#include "ekyc_sdk/utils/pixel_kernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define EKYC_X86 1
#include <immintrin.h>
#endif

namespace ekyc::sdk::kernels {
namespace {

// yuv2rgb's channel sums are multiples of 2^-17, so the double arithmetic is exact; and once clamped,
// rounding half away from zero equals floor(t + 0.5) (negative sums clamp to 0 either way). Each
// channel is therefore Y + floor(f + 0.5) with f from the chroma alone, done here in integers:
//   red   = (1436 V - 179 * 1024 + 512) >> 10
//   green = (-46549 U - 93604 V + 135 * 131072 + 65536) >> 17
//   blue  = (1814 U - 227 * 1024 + 512) >> 10
constexpr int kRedBias = -179 * 1024 + 512;
constexpr int kGreenBias = 135 * 131072 + 65536;
constexpr int kBlueBias = -227 * 1024 + 512;

inline std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

inline std::uint32_t pack(int y, int r, int g, int b) {
    return 0xFF000000u | (std::uint32_t{clampByte(y + b)} << 16) | (std::uint32_t{clampByte(y + g)} << 8) |
           clampByte(y + r);
}

void chromaOffsetsScalar(ChromaRow uRow, ChromaRow vRow, int from, int count, std::int16_t* red, std::int16_t* green,
                         std::int16_t* blue) {
    for (int i = from; i < count; ++i) {
        const int u = uRow.bytes[static_cast<std::ptrdiff_t>(i) * uRow.stride];
        const int v = vRow.bytes[static_cast<std::ptrdiff_t>(i) * vRow.stride];
        red[i] = static_cast<std::int16_t>((v * 1436 + kRedBias) >> 10);
        green[i] = static_cast<std::int16_t>((-46549 * u - 93604 * v + kGreenBias) >> 17);
        blue[i] = static_cast<std::int16_t>((u * 1814 + kBlueBias) >> 10);
    }
}

#if defined(EKYC_X86)

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Eight samples: products formed in 32 bits with madd (both factors fit in 16 bits). Green's large
// factors are split: -46549 U - 93604 V = (-13781 U + 4700 V) - 32768 (U + V) - 65536 V.
// Eight samples of a row as 16-bit lanes: consecutive bytes widened, or the even bytes of an interleaved row.
inline __m128i loadSamples(ChromaRow row, int i) {
    if (row.stride == 1)
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.bytes + i)), _mm_setzero_si128());
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.bytes + 2 * i)), _mm_set1_epi16(0x00FF));
}

// Whether eight samples from `i` can be loaded at once.
inline bool blockFits(ChromaRow row, int i) {
    return row.stride == 1 || static_cast<std::size_t>(2 * i + 16) <= row.available;
}

int chromaOffsetsSse2(ChromaRow uRow, ChromaRow vRow, int count, std::int16_t* red, std::int16_t* green,
                      std::int16_t* blue) {
    if ((uRow.stride != 1 && uRow.stride != 2) || (vRow.stride != 1 && vRow.stride != 2)) return 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i redFactor = _mm_set1_epi32(1436);
    const __m128i blueFactor = _mm_set1_epi32(1814);
    const __m128i greenSmall = _mm_set1_epi32(static_cast<int>((4700u << 16) | static_cast<std::uint16_t>(-13781)));
    const __m128i greenHalf = _mm_set1_epi32(static_cast<int>(0x80008000u));
    const __m128i highHalf = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m128i redBias = _mm_set1_epi32(kRedBias), greenBias = _mm_set1_epi32(kGreenBias),
                  blueBias = _mm_set1_epi32(kBlueBias);
    int i = 0;
    for (; i + 8 <= count && blockFits(uRow, i) && blockFits(vRow, i); i += 8) {
        const __m128i u16 = loadSamples(uRow, i);
        const __m128i v16 = loadSamples(vRow, i);
        auto linear = [&](__m128i c16, __m128i factor, __m128i bias) {
            const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(c16, zero), factor), bias);
            const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(c16, zero), factor), bias);
            return _mm_packs_epi32(_mm_srai_epi32(lo, 10), _mm_srai_epi32(hi, 10));
        };
        auto greenOf = [&](__m128i uv) {  // 32-bit lanes: U in the low half, V in the high half
            __m128i g = _mm_add_epi32(_mm_madd_epi16(uv, greenSmall), _mm_madd_epi16(uv, greenHalf));
            g = _mm_sub_epi32(g, _mm_and_si128(uv, highHalf));
            return _mm_srai_epi32(_mm_add_epi32(g, greenBias), 17);
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(red + i), linear(v16, redFactor, redBias));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + i), linear(u16, blueFactor, blueBias));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(green + i),
                         _mm_packs_epi32(greenOf(_mm_unpacklo_epi16(u16, v16)), greenOf(_mm_unpackhi_epi16(u16, v16))));
    }
    return i;
}

// The same on sixteen samples. Unpacks and packs work within 128-bit halves, and unpacking then
// packing again keeps the order.
__attribute__((target("avx2"))) inline __m256i loadSamplesAvx2(ChromaRow row, int i) {
    if (row.stride == 1) return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.bytes + i)));
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.bytes + 2 * i)),
                            _mm256_set1_epi16(0x00FF));
}

__attribute__((target("avx2"))) inline __m256i linearAvx2(__m256i c16, __m256i factor, __m256i bias) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(c16, zero), factor), bias);
    const __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(c16, zero), factor), bias);
    return _mm256_packs_epi32(_mm256_srai_epi32(lo, 10), _mm256_srai_epi32(hi, 10));
}

__attribute__((target("avx2"))) inline __m256i greenAvx2(__m256i uv) {
    const __m256i small = _mm256_set1_epi32(static_cast<int>((4700u << 16) | static_cast<std::uint16_t>(-13781)));
    const __m256i half = _mm256_set1_epi32(static_cast<int>(0x80008000u));
    __m256i g = _mm256_add_epi32(_mm256_madd_epi16(uv, small), _mm256_madd_epi16(uv, half));
    g = _mm256_sub_epi32(g, _mm256_and_si256(uv, _mm256_set1_epi32(static_cast<int>(0xFFFF0000u))));
    return _mm256_srai_epi32(_mm256_add_epi32(g, _mm256_set1_epi32(kGreenBias)), 17);
}

__attribute__((target("avx2"))) int chromaOffsetsAvx2(ChromaRow uRow, ChromaRow vRow, int count,
                                                       std::int16_t* red, std::int16_t* green, std::int16_t* blue) {
    if ((uRow.stride != 1 && uRow.stride != 2) || (vRow.stride != 1 && vRow.stride != 2)) return 0;
    auto fits = [](ChromaRow row, int i) {
        return row.stride == 1 || static_cast<std::size_t>(2 * i + 32) <= row.available;
    };
    const __m256i redFactor = _mm256_set1_epi32(1436), blueFactor = _mm256_set1_epi32(1814);
    const __m256i redBias = _mm256_set1_epi32(kRedBias), blueBias = _mm256_set1_epi32(kBlueBias);
    int i = 0;
    for (; i + 16 <= count && fits(uRow, i) && fits(vRow, i); i += 16) {
        const __m256i u16 = loadSamplesAvx2(uRow, i);
        const __m256i v16 = loadSamplesAvx2(vRow, i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + i), linearAvx2(v16, redFactor, redBias));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + i), linearAvx2(u16, blueFactor, blueBias));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + i),
                            _mm256_packs_epi32(greenAvx2(_mm256_unpacklo_epi16(u16, v16)),
                                               greenAvx2(_mm256_unpackhi_epi16(u16, v16))));
    }
    return i;
}

// Sixteen pixels; the saturating pack is the clamp to 0..255.
int yuvRowSse2(const std::uint8_t* luma, const std::int16_t* red, const std::int16_t* green,
               const std::int16_t* blue, int width, std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
        const __m128i yLo = _mm_unpacklo_epi8(y8, zero), yHi = _mm_unpackhi_epi8(y8, zero);
        auto channel = [&](const std::int16_t* offsets) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + x / 2));
            return _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(d, d)),
                                    _mm_add_epi16(yHi, _mm_unpackhi_epi16(d, d)));
        };
        const __m128i r = channel(red), g = channel(green), b = channel(blue);
        const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
        const __m128i baLo = _mm_unpacklo_epi8(b, alpha), baHi = _mm_unpackhi_epi8(b, alpha);
        auto* dst = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(rgLo, baLo));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(rgLo, baLo));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(rgHi, baHi));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(rgHi, baHi));
    }
    return x;
}

// One channel of 32 pixels from their luma and 16 chroma offsets. AVX2 unpacks and packs work within
// 128-bit halves: the offsets, as quads q0 q1 | q2 q3, are reordered to q0 q2 | q1 q3 so each unpack
// doubles them in pixel order; the bytes come out as pixels 0-7, 16-23 | 8-15, 24-31.
__attribute__((target("avx2"))) inline __m256i yuvChannelAvx2(__m256i yLo, __m256i yHi, const std::int16_t* offsets) {
    const __m256i d =
        _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets)), 0xD8);
    return _mm256_packus_epi16(_mm256_add_epi16(yLo, _mm256_unpacklo_epi16(d, d)),
                               _mm256_add_epi16(yHi, _mm256_unpackhi_epi16(d, d)));
}

// Thirty-two pixels; the permutes at the end put the pixels back in order.
__attribute__((target("avx2"))) int yuvRowAvx2(const std::uint8_t* luma, const std::int16_t* red,
                                                const std::int16_t* green, const std::int16_t* blue, int width,
                                                std::uint32_t* out) {
    const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xFF));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i yLo = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
        const __m256i yHi = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x + 16)));
        const __m256i r = yuvChannelAvx2(yLo, yHi, red + x / 2);
        const __m256i g = yuvChannelAvx2(yLo, yHi, green + x / 2);
        const __m256i b = yuvChannelAvx2(yLo, yHi, blue + x / 2);
        const __m256i rgLo = _mm256_unpacklo_epi8(r, g), rgHi = _mm256_unpackhi_epi8(r, g);  // 0-15, 16-31
        const __m256i baLo = _mm256_unpacklo_epi8(b, alpha), baHi = _mm256_unpackhi_epi8(b, alpha);
        const __m256i p0 = _mm256_unpacklo_epi16(rgLo, baLo), p1 = _mm256_unpackhi_epi16(rgLo, baLo);  // 0-3 8-11, 4-7 12-15
        const __m256i p2 = _mm256_unpacklo_epi16(rgHi, baHi), p3 = _mm256_unpackhi_epi16(rgHi, baHi);
        auto* dst = reinterpret_cast<__m256i*>(out + x);
        _mm256_storeu_si256(dst + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(dst + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    return x;
}

int bgraRowSse2(const std::uint8_t* src, int width, std::uint32_t* out) {
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i swap = _mm_set1_epi32(0x00FF00FF);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        const __m128i rb = _mm_and_si128(v, swap);
        const __m128i swapped = _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_and_si128(v, keep), swapped));
    }
    return x;
}

__attribute__((target("avx2"))) int bgraRowAvx2(const std::uint8_t* src, int width, std::uint32_t* out) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4,
                                           7, 10, 9, 8, 11, 14, 13, 12, 15);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_shuffle_epi8(a, order));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_shuffle_epi8(b, order));
    }
    return x;
}

#endif

}  // namespace

void chromaOffsets(ChromaRow u, ChromaRow v, int count, std::int16_t* red, std::int16_t* green, std::int16_t* blue) {
    int done = 0;
#if defined(EKYC_X86)
    if (hasAvx2()) done = chromaOffsetsAvx2(u, v, count, red, green, blue);
    const auto advance = [done](ChromaRow row) {
        return ChromaRow{row.bytes + static_cast<std::ptrdiff_t>(done) * row.stride, row.stride,
                         row.available - std::min<std::size_t>(row.available, static_cast<std::size_t>(done) * row.stride)};
    };
    done += chromaOffsetsSse2(advance(u), advance(v), count - done, red + done, green + done, blue + done);
#endif
    chromaOffsetsScalar(u, v, done, count, red, green, blue);
}

void yuvRow(const std::uint8_t* luma, const std::int16_t* red, const std::int16_t* green, const std::int16_t* blue,
            int width, std::uint32_t* out) {
    int x = 0;
#if defined(EKYC_X86)
    x = hasAvx2() ? yuvRowAvx2(luma, red, green, blue, width, out) : 0;
    x += yuvRowSse2(luma + x, red + x / 2, green + x / 2, blue + x / 2, width - x, out + x);
#endif
    for (; x < width; ++x) {
        const int c = x / 2;
        out[x] = pack(luma[x], red[c], green[c], blue[c]);
    }
}

void bgraRow(const std::uint8_t* src, int width, std::uint32_t* out) {
    int x = 0;
#if defined(EKYC_X86)
    x = hasAvx2() ? bgraRowAvx2(src, width, out) : 0;
    x += bgraRowSse2(src + 4 * x, width - x, out + x);
#endif
    for (; x < width; ++x) {
        const std::uint8_t* p = src + 4 * x;
        out[x] = std::uint32_t{p[2]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[0]} << 16) |
                 (std::uint32_t{p[3]} << 24);
    }
}

}  // namespace ekyc::sdk::kernels
