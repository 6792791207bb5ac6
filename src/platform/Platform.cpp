/*
 * Keeps the platform kind in a function-local atomic that starts as `other`, so reads and writes
 * from any thread never race.
 */
#include "platform/Platform.h"

#include <atomic>

namespace ekyc {
namespace {
std::atomic<PlatformKind>& currentKind() {
    static std::atomic<PlatformKind> kind{PlatformKind::other};
    return kind;
}
}  // namespace

PlatformKind Platform::current() { return currentKind().load(); }
void Platform::setCurrent(PlatformKind kind) { currentKind().store(kind); }

}  // namespace ekyc
