/*
 * Fixed-point and SIMD pixel loops for frame conversion: YUV to RGBA, BGRA to RGBA byte
 * reordering, byte and two-byte transposes, and pixel blocks copied at quarter turns. Each public
 * routine runs an AVX2 kernel when the CPU reports AVX2, then SSE2 on what is left, then a scalar
 * loop. Every vector kernel returns how far it got, so the next stage starts there and the scalar
 * loop covers the rest. Off x86 only the scalar loops run. A YUV row takes two passes:
 * chromaOffsets turns U and V samples into 16-bit red, green and blue offsets, and yuvRow adds
 * each offset to the two luma values sharing it and clamps.
 */
#include "ekyc_sdk/utils/pixel_kernels.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
// Marks builds where the SSE2 and AVX2 paths compile; without it every entry point below runs its
// scalar loop alone.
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
// With neutral chroma (U = V = 128) green is (-5958272 - 11981312 + 17760256) >> 17 = -179328 >>
// 17 = -2, since the shift floors.
constexpr int kGreenBias = 135 * 131072 + 65536;
constexpr int kBlueBias = -227 * 1024 + 512;

// Used only by the scalar packing; the SIMD paths get the same 0..255 clamp from saturating packs.
inline std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Bytes from lowest to highest are red, green, blue, alpha, the same layout the vector stores
// write.
inline std::uint32_t pack(int y, int r, int g, int b) {
    return 0xFF000000u | (std::uint32_t{clampByte(y + b)} << 16) | (std::uint32_t{clampByte(y + g)} << 8) |
           clampByte(y + r);
}

// Example: V = 128 gives (183808 - 183296 + 512) >> 10 = 1024 >> 10 = 1; over V in 0..255 the red
// offset spans -179..179, well inside int16_t.
inline int redOffset(int v) { return (v * 1436 + kRedBias) >> 10; }
// Spans -138 (U = V = 255) to 135 (U = V = 0).
inline int greenOffset(int u, int v) { return (-46549 * u - 93604 * v + kGreenBias) >> 17; }
// Example: U = 128 gives (232192 - 232448 + 512) >> 10 = 256 >> 10 = 0; over U in 0..255 the blue
// offset spans -227..225.
inline int blueOffset(int u) { return (u * 1814 + kBlueBias) >> 10; }

// Handles samples [from, count): the tail the vector kernels leave, or the whole row when no
// vector path ran or a stride is other than 1 or 2.
void chromaOffsetsScalar(ChromaRow uRow, ChromaRow vRow, int from, int count, std::int16_t* red, std::int16_t* green,
                         std::int16_t* blue) {
    for (int i = from; i < count; ++i) {
        const int u = uRow.bytes[static_cast<std::ptrdiff_t>(i) * uRow.stride];
        const int v = vRow.bytes[static_cast<std::ptrdiff_t>(i) * vRow.stride];
        red[i] = static_cast<std::int16_t>(redOffset(v));
        green[i] = static_cast<std::int16_t>(greenOffset(u, v));
        blue[i] = static_cast<std::int16_t>(blueOffset(u));
    }
}

// Where pixel (x, y) of a width x height block lands, turned clockwise, in pixels from the turned block's origin.
inline std::ptrdiff_t turnedIndex(int x, int y, int width, int height, int quarterTurns, std::ptrdiff_t outStride) {
    // Example: a 3 x 2 block turned once becomes 2 wide and 3 tall; pixel (0, 0) lands at 0 *
    // outStride + 1, its top-right, and pixel (2, 1) at 2 * outStride + 0, its bottom-left.
    switch (quarterTurns) {
    case 1:
        return x * outStride + (height - 1 - y);
    case 2:
        return (height - 1 - y) * outStride + (width - 1 - x);
    case 3:
        return (width - 1 - x) * outStride + y;
    default:
        return y * outStride + x;
    }
}

// The pixels of columns [x0, x1) and rows [y0, y1) of the block, one at a time.
void placeTurnedScalar(const std::uint32_t* in, std::ptrdiff_t inStride, int width, int height, int quarterTurns,
                       std::uint32_t* out, std::ptrdiff_t outStride, int x0, int x1, int y0, int y1) {
    // Rows and columns are half-open ranges, so placeTurned can hand over exactly the strips its 4
    // x 4 blocks did not cover.
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = in + y * inStride;
        for (int x = x0; x < x1; ++x) out[turnedIndex(x, y, width, height, quarterTurns, outStride)] = row[x];
    }
}

#if defined(EKYC_X86)

bool hasAvx2() {
    // The static makes the CPU query run once, on first use; the language makes that
    // initialisation thread-safe.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Eight samples: products formed in 32 bits with madd (both factors fit in 16 bits). Green's large
// factors are split: -46549 U - 93604 V = (-13781 U + 4700 V) - 32768 (U + V) - 65536 V.
// Eight samples of a row as 16-bit lanes: consecutive bytes widened, or the even bytes of an interleaved row.
inline __m128i loadSamples(ChromaRow row, int i) {
    // Planar row: eight bytes zero-extended to 16-bit lanes. The row must hold every sample below
    // count, since only count limits this load.
    if (row.stride == 1)
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.bytes + i)), _mm_setzero_si128());
    // Interleaved row: sixteen bytes are read and the odd bytes, which belong to the other chroma
    // plane, are masked off.
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.bytes + 2 * i)), _mm_set1_epi16(0x00FF));
}

// Whether eight samples from `i` can be loaded at once.
inline bool blockFits(ChromaRow row, int i) {
    // For stride 2 the block's sixteenth byte lies one past the eighth sample, which a row ending
    // on its last sample may not have; such a block is left to the scalar loop.
    return row.stride == 1 || static_cast<std::size_t>(2 * i + 16) <= row.available;
}

int chromaOffsetsSse2(ChromaRow uRow, ChromaRow vRow, int count, std::int16_t* red, std::int16_t* green,
                      std::int16_t* blue) {
    // Any other stride makes this return 0, so the scalar loop does the whole row.
    if ((uRow.stride != 1 && uRow.stride != 2) || (vRow.stride != 1 && vRow.stride != 2)) return 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i redFactor = _mm_set1_epi32(1436);
    const __m128i blueFactor = _mm_set1_epi32(1814);
    // Per 32-bit lane, low half -13781 and high half 4700, so madd with (U, V) gives -13781 U +
    // 4700 V.
    const __m128i greenSmall = _mm_set1_epi32(static_cast<int>((4700u << 16) | static_cast<std::uint16_t>(-13781)));
    // Each 16-bit half is 0x8000, read by madd as -32768, giving -32768 (U + V); +32768 would not
    // fit a signed 16-bit factor.
    const __m128i greenHalf = _mm_set1_epi32(static_cast<int>(0x80008000u));
    // Keeps the high half of each (U, V) lane, which is V << 16 = 65536 V, for the subtraction in
    // greenOf.
    const __m128i highHalf = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m128i redBias = _mm_set1_epi32(kRedBias), greenBias = _mm_set1_epi32(kGreenBias),
                  blueBias = _mm_set1_epi32(kBlueBias);
    int i = 0;
    // Stops at the first block short of count or of readable bytes; the returned i tells
    // chromaOffsets where the next stage starts.
    for (; i + 8 <= count && blockFits(uRow, i) && blockFits(vRow, i); i += 8) {
        const __m128i u16 = loadSamples(uRow, i);
        const __m128i v16 = loadSamples(vRow, i);
        auto linear = [&](__m128i c16, __m128i factor, __m128i bias) {
            // Samples zero-extended to (sample, 0) pairs meet factors (f, 0), so madd yields
            // sample * f exactly; the arithmetic shift then floors like the scalar >>.
            const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(c16, zero), factor), bias);
            const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(c16, zero), factor), bias);
            return _mm_packs_epi32(_mm_srai_epi32(lo, 10), _mm_srai_epi32(hi, 10));
        };
        auto greenOf = [&](__m128i uv) {  // 32-bit lanes: U in the low half, V in the high half
            __m128i g = _mm_add_epi32(_mm_madd_epi16(uv, greenSmall), _mm_madd_epi16(uv, greenHalf));
            // So far (-13781 - 32768) U + (4700 - 32768) V; subtracting 65536 V leaves -46549 U -
            // 93604 V, the scalar formula.
            g = _mm_sub_epi32(g, _mm_and_si128(uv, highHalf));
            return _mm_srai_epi32(_mm_add_epi32(g, greenBias), 17);
        };
        // The packs saturate to int16 but never clip here, since every offset lies within
        // -227..225.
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
    // Interleaved: 32 bytes with odd bytes masked, so lanes hold samples i..i+15 in order.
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
    // The same split factors as greenSmall and greenHalf in the SSE2 kernel.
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
        // Like blockFits, but a 32-byte interleaved read needs 2i + 32 readable bytes.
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
    // A multiple of 16; chromaOffsets hands the remaining samples to the SSE2 kernel.
    return i;
}

// Sixteen pixels; the saturating pack is the clamp to 0..255.
int yuvRowSse2(const std::uint8_t* luma, const std::int16_t* red, const std::int16_t* green,
               const std::int16_t* blue, int width, std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    int x = 0;
    // Each step takes 16 luma bytes and the 8 offsets covering them, since two pixels share one
    // chroma sample.
    for (; x + 16 <= width; x += 16) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
        const __m128i yLo = _mm_unpacklo_epi8(y8, zero), yHi = _mm_unpackhi_epi8(y8, zero);
        auto channel = [&](const std::int16_t* offsets) {
            // x / 2 is exact: x steps by 16 here and yuvRow enters at a multiple of 32, so each
            // pixel pair meets its own sample.
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + x / 2));
            // Unpacking d with itself repeats each offset, matching pixels 2k and 2k + 1 to sample
            // k; the 16-bit sums fit, and packus clamps them to 0..255 as clampByte would.
            return _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(d, d)),
                                    _mm_add_epi16(yHi, _mm_unpackhi_epi16(d, d)));
        };
        const __m128i r = channel(red), g = channel(green), b = channel(blue);
        // Interleaving r with g and b with alpha, then those pairs at 16 bits, gives bytes R, G,
        // B, A per pixel; each store writes four pixels in order.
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
        // yLo holds pixels 0-15 and yHi 16-31, matching what each yuvChannelAvx2 unpack produces.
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
        // 0x20 joins the low halves of p0 and p1 (pixels 0-3 and 4-7), 0x31 their high halves
        // (8-11 and 12-15); p2 and p3 give 16-31 the same way.
        _mm256_storeu_si256(dst + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(dst + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    return x;
}

int bgraRowSse2(const std::uint8_t* src, int width, std::uint32_t* out) {
    // keep holds green and alpha (bytes 1 and 3) in place; swap picks blue and red (bytes 0 and
    // 2).
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i swap = _mm_set1_epi32(0x00FF00FF);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        const __m128i rb = _mm_and_si128(v, swap);
        // Shifting each 32-bit pixel by 16 both ways exchanges bytes 0 and 2; masking first stops
        // green or alpha from being carried along.
        const __m128i swapped = _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_and_si128(v, keep), swapped));
    }
    return x;
}

__attribute__((target("avx2"))) int bgraRowAvx2(const std::uint8_t* src, int width, std::uint32_t* out) {
    // Per pixel, bytes 2, 1, 0, 3: red and blue trade places, green and alpha stay. The shuffle
    // works within 128-bit halves, which suffices since no 4-byte pixel crosses one.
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

inline void transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
    // Interleaving pairs of rows at 32 and then 64 bits leaves a holding column 0 of the block, b
    // column 1, and so on.
    const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

inline __m128i load4(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Odd turns in 4 x 4 blocks: four rows of the block become four columns of the turned one. Returns the
// rows and columns done (multiples of four); the caller finishes the edges.
void placeQuarterTurnSse2(const std::uint32_t* in, std::ptrdiff_t inStride, int width, int height, int quarterTurns,
                          std::uint32_t* out, std::ptrdiff_t outStride, int& rowsDone, int& columnsDone) {
    // Rounded down to multiples of four; placeTurned finishes the columns past columnsDone in
    // these rows and every column of the rows past rowsDone.
    rowsDone = height & ~3;
    columnsDone = width & ~3;
    for (int y = 0; y < rowsDone; y += 4) {
        const std::uint32_t* r0 = in + y * inStride;
        for (int x = 0; x < columnsDone; x += 4) {
            __m128i a = load4(r0 + x), b = load4(r0 + inStride + x), c = load4(r0 + 2 * inStride + x),
                    d = load4(r0 + 3 * inStride + x);
            transpose4(a, b, c, d);  // a..d: columns x..x+3 of rows y..y+3
            // placeTurned calls this only for turns 1 and 3, so the other branch is turn 3.
            if (quarterTurns == 1) {
                // Column x becomes turned row x, read bottom to top.
                std::uint32_t* o = out + x * outStride + (height - 4 - y);
                // For turn 1 the column's pixels go to turned columns height-1-y down to
                // height-4-y, so 0x1B reverses the lanes and the store starts at height-4-y.
                // Example: height 8, y 0 fills columns 7..4.
                store4(o, _mm_shuffle_epi32(a, 0x1B));
                store4(o + outStride, _mm_shuffle_epi32(b, 0x1B));
                store4(o + 2 * outStride, _mm_shuffle_epi32(c, 0x1B));
                store4(o + 3 * outStride, _mm_shuffle_epi32(d, 0x1B));
            } else {
                // Column x becomes turned row width - 1 - x, read top to bottom.
                std::uint32_t* o = out + (width - 1 - x) * outStride + y;
                // For turn 3 column x + k becomes turned row width-1-x-k, hence the falling row
                // pointer; pixels keep their top-to-bottom order.
                store4(o, a);
                store4(o - outStride, b);
                store4(o - 2 * outStride, c);
                store4(o - 3 * outStride, d);
            }
        }
    }
}

// Sixteen rows of sixteen bytes (or eight of eight pairs): interleaving row i with row i + n/2, n/2 times
// over, turns the index bits (row, column) into (column, row).
template <int Rounds, __m128i (*Low)(__m128i, __m128i), __m128i (*High)(__m128i, __m128i)>
inline void transposeBlock(__m128i* rows) {
    constexpr int half = 1 << (Rounds - 1);
    __m128i spare[2 * half];
    __m128i* from = rows;
    __m128i* to = spare;
#pragma GCC unroll 4
    for (int round = 0; round < Rounds; ++round) {
#pragma GCC unroll 8
        for (int i = 0; i < half; ++i) {
            // Round one pairs row i with row i + half: for bytes, to[0] interleaves rows 0 and 8
            // as r0c0 r8c0 r0c1 r8c1 and so on.
            to[2 * i] = Low(from[i], from[i + half]);
            to[2 * i + 1] = High(from[i], from[i + half]);
        }
        // from and to trade places each round, so after four rounds (bytes) the result is back in
        // rows and after three (pairs) it sits in spare.
        std::swap(from, to);
    }
    // Only the three-round pair transpose ends in spare and needs this copy back.
    if (from != rows)
        for (int i = 0; i < 2 * half; ++i) rows[i] = from[i];
}

inline __m128i unpackLow8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
inline __m128i unpackHigh8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
inline __m128i unpackLow16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
inline __m128i unpackHigh16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }

// Whole 16 x 16 byte blocks (Elements 16) or 8 x 8 pair blocks (Elements 8); returns the rows and columns done.
template <int Elements>
void transposeSse2(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows, int columns, std::uint8_t* dst,
                   std::ptrdiff_t dstStride, int& rowsDone, int& columnsDone) {
    constexpr int elementBytes = 16 / Elements;
    // Whole blocks only; rows and columns past these multiples are left to transposeScalar.
    rowsDone = rows / Elements * Elements;
    columnsDone = columns / Elements * Elements;
    __m128i block[Elements];
    for (int r = 0; r < rowsDone; r += Elements) {
        for (int c = 0; c < columnsDone; c += Elements) {
            const std::uint8_t* from = src + r * srcStride + c * elementBytes;
            for (int i = 0; i < Elements; ++i)
                block[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * srcStride));
            if constexpr (Elements == 16)
                transposeBlock<4, unpackLow8, unpackHigh8>(block);
            else
                transposeBlock<3, unpackLow16, unpackHigh16>(block);
            // Destination row c at byte offset r * elementBytes, which is dst[c * dstStride + r]
            // per element.
            std::uint8_t* to = dst + c * dstStride + r * elementBytes;
            for (int i = 0; i < Elements; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * dstStride), block[i]);
        }
    }
}

// The same on two blocks side by side, one in each 128-bit lane: 16 rows of 32 bytes, or 8 rows of 16 pairs.
template <int Elements>
__attribute__((target("avx2"))) void transposeAvx2(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows,
                                                   int columns, std::uint8_t* dst, std::ptrdiff_t dstStride,
                                                   int& rowsDone, int& columnsDone) {
    constexpr int elementBytes = 16 / Elements;
    constexpr int half = Elements / 2;
    rowsDone = rows / Elements * Elements;
    // Two blocks per step, since each 256-bit load covers 2 * Elements elements; for example 70
    // byte columns give 64.
    columnsDone = columns / (2 * Elements) * (2 * Elements);
    __m256i block[Elements], next[Elements];
    for (int r = 0; r < rowsDone; r += Elements) {
        for (int c = 0; c < columnsDone; c += 2 * Elements) {
            const std::uint8_t* rowsFrom = src + r * srcStride + c * elementBytes;
            for (int i = 0; i < Elements; ++i)
                block[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowsFrom + i * srcStride));
            __m256i* from = block;
            __m256i* into = next;
#pragma GCC unroll 4
            // No copy back follows, because the stores below read from whichever buffer from ends
            // on.
            for (int round = 0; round < (Elements == 16 ? 4 : 3); ++round) {
#pragma GCC unroll 8
                for (int i = 0; i < half; ++i) {
                    if constexpr (Elements == 16) {
                        into[2 * i] = _mm256_unpacklo_epi8(from[i], from[i + half]);
                        into[2 * i + 1] = _mm256_unpackhi_epi8(from[i], from[i + half]);
                    } else {
                        into[2 * i] = _mm256_unpacklo_epi16(from[i], from[i + half]);
                        into[2 * i + 1] = _mm256_unpackhi_epi16(from[i], from[i + half]);
                    }
                }
                std::swap(from, into);
            }
            std::uint8_t* to = dst + c * dstStride + r * elementBytes;
            // The high lane held columns c + Elements onward, so its transposed rows go Elements
            // destination rows further down.
            std::uint8_t* toRight = to + Elements * dstStride;
            for (int i = 0; i < Elements; ++i) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * dstStride), _mm256_castsi256_si128(from[i]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(toRight + i * dstStride), _mm256_extracti128_si256(from[i], 1));
            }
        }
    }
}

int reversedRowSse2(const std::uint32_t* in, int width, std::uint32_t* out) {
    int x = 0;
    // 0x1B reverses four pixels and the group from x lands at width - 4 - x, so pixel x ends at
    // width - 1 - x.
    for (; x + 4 <= width; x += 4) store4(out + width - 4 - x, _mm_shuffle_epi32(load4(in + x), 0x1B));
    return x;
}

#endif

}  // namespace

void chromaOffsets(ChromaRow u, ChromaRow v, int count, std::int16_t* red, std::int16_t* green, std::int16_t* blue) {
    int done = 0;
#if defined(EKYC_X86)
    if (hasAvx2()) done = chromaOffsetsAvx2(u, v, count, red, green, blue);
    // Moves a row past done samples and shrinks available to match, never below zero, so the SSE2
    // readable-byte checks stay right.
    const auto advance = [done](ChromaRow row) {
        return ChromaRow{row.bytes + static_cast<std::ptrdiff_t>(done) * row.stride, row.stride,
                         row.available - std::min<std::size_t>(row.available, static_cast<std::size_t>(done) * row.stride)};
    };
    done += chromaOffsetsSse2(advance(u), advance(v), count - done, red + done, green + done, blue + done);
#endif
    // Finishes samples done..count on the original rows, since the scalar loop indexes from the
    // row start.
    chromaOffsetsScalar(u, v, done, count, red, green, blue);
}

void yuvRow(const std::uint8_t* luma, const std::int16_t* red, const std::int16_t* green, const std::int16_t* blue,
            int width, std::uint32_t* out) {
    int x = 0;
#if defined(EKYC_X86)
    // x stays even at every handoff (multiples of 32 and 16), so offsets + x / 2 meets pixel x's
    // chroma sample.
    x = hasAvx2() ? yuvRowAvx2(luma, red, green, blue, width, out) : 0;
    x += yuvRowSse2(luma + x, red + x / 2, green + x / 2, blue + x / 2, width - x, out + x);
#endif
    // Example: width 50 with AVX2 leaves 32 + 16 done and pixels 48 and 49 here, both using chroma
    // sample 24.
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
    // bgraPixel copies the source alpha rather than forcing 255, as the vector paths also do.
    for (; x < width; ++x) out[x] = bgraPixel(src + 4 * x);
}

// Uses the integer formulas of chromaOffsets and yuvRow, so a single pixel equals the same pixel
// of a converted row.
std::uint32_t yuvPixel(int y, int u, int v) { return pack(y, redOffset(v), greenOffset(u, v), blueOffset(u)); }

std::uint32_t bgraPixel(const std::uint8_t* p) {
    return std::uint32_t{p[2]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[3]} << 24);
}

namespace {

template <int ElementBytes>
void transposeScalar(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows, int columns, std::uint8_t* dst,
                     std::ptrdiff_t dstStride, int rowsDone, int columnsDone) {
    // Rows below rowsDone skip the first columnsDone columns, which the block paths wrote; later
    // rows are copied in full, one element per memcpy.
    for (int r = 0; r < rows; ++r)
        for (int c = r < rowsDone ? columnsDone : 0; c < columns; ++c)
            std::memcpy(dst + c * dstStride + r * ElementBytes, src + r * srcStride + c * ElementBytes, ElementBytes);
}

// Whole blocks with AVX2, then SSE2 on the columns left, then one element at a time on the edges.
template <int Elements, int ElementBytes>
void transposeWith(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows, int columns, std::uint8_t* dst,
                   std::ptrdiff_t dstStride) {
    // Example, 40 rows by 70 byte columns with AVX2: AVX2 does rows 0-31, columns 0-63; SSE2 gets
    // columns 64-69, under a block, so adds nothing; the scalar loop does columns 64-69 of rows
    // 0-31 and all of rows 32-39.
    int rowsDone = 0, columnsDone = 0;
#if defined(EKYC_X86)
    if (hasAvx2()) transposeAvx2<Elements>(src, srcStride, rows, columns, dst, dstStride, rowsDone, columnsDone);
    int sseRows = 0, sseColumns = 0;
    // SSE2 starts past the AVX2 columns in both source (columnsDone elements along a row) and
    // destination (columns become rows).
    transposeSse2<Elements>(src + columnsDone * ElementBytes, srcStride, rows, columns - columnsDone,
                            dst + columnsDone * dstStride, dstStride, sseRows, sseColumns);
    // Both stages round rows down to whole blocks, so SSE2's count is right whether or not AVX2
    // ran.
    rowsDone = sseRows;
    columnsDone += sseColumns;
#endif
    transposeScalar<ElementBytes>(src, srcStride, rows, columns, dst, dstStride, rowsDone, columnsDone);
}

}  // namespace

void transposeBytes(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows, int columns, std::uint8_t* dst,
                    std::ptrdiff_t dstStride) {
    transposeWith<16, 1>(src, srcStride, rows, columns, dst, dstStride);
}

void transposePairs(const std::uint8_t* src, std::ptrdiff_t srcStride, int rows, int columns, std::uint8_t* dst,
                    std::ptrdiff_t dstStride) {
    transposeWith<8, 2>(src, srcStride, rows, columns, dst, dstStride);
}

void placeTurned(const std::uint32_t* in, std::ptrdiff_t inStride, int width, int height, int quarterTurns,
                 std::uint32_t* out, std::ptrdiff_t outStride) {
    if (quarterTurns == 0) {
        for (int y = 0; y < height; ++y)
            std::memcpy(out + y * outStride, in + y * inStride, static_cast<std::size_t>(width) * 4);
        return;
    }
    if (quarterTurns == 2) {
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* row = in + y * inStride;
            // Half turn: source row y becomes turned row height - 1 - y with its pixels reversed.
            std::uint32_t* turned = out + (height - 1 - y) * outStride;
            int x = 0;
#if defined(EKYC_X86)
            x = reversedRowSse2(row, width, turned);
#endif
            for (; x < width; ++x) turned[width - 1 - x] = row[x];
        }
        return;
    }
    // Stay zero off x86, so the second scalar call then places the whole block.
    int rows = 0, columns = 0;
#if defined(EKYC_X86)
    placeQuarterTurnSse2(in, inStride, width, height, quarterTurns, out, outStride, rows, columns);
#endif
    // The remaining columns of the rows the 4 x 4 blocks covered.
    placeTurnedScalar(in, inStride, width, height, quarterTurns, out, outStride, columns, width, 0, rows);
    // Every column of the rows below those blocks.
    placeTurnedScalar(in, inStride, width, height, quarterTurns, out, outStride, 0, width, rows, height);
}

}  // namespace ekyc::sdk::kernels
