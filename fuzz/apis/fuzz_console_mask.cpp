// Masks arbitrary text the ways the console does (a body, an address, a line of unknown shape), whole
// and within a small bound. Anything but a masked text within its bound is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "apis/SecretMask.h"
#include "platform/Console.h"

namespace {

using ekyc::Console;
using ekyc::SecretMask;

// The note of what was left out comes after the bound.
constexpr qsizetype kNoteRoom = 64;

void checkBounded(const QString& masked, qsizetype bound) {
    if (Console::printedSize(masked) > bound + kNoteRoom) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the bound, so cuts fall everywhere in the masked text.
    const qsizetype bound = 16 + data[0] * 4;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    (void)SecretMask::body(text, SecretMask::kWhole);
    (void)SecretMask::url(text);
    (void)SecretMask::anyText(text, SecretMask::kWhole);
    checkBounded(SecretMask::body(text, bound), bound);
    checkBounded(SecretMask::anyText(text, bound), bound);
    return 0;
}
