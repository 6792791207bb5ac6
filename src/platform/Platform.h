#pragma once

namespace ekyc {

// Which operating system the module believes it runs on. The desktop is `other`,
// which behaves like Android wherever a rule says "any other platform".
enum class PlatformKind { ios, android, other };

class Platform {
public:
    static PlatformKind current();
    static void setCurrent(PlatformKind kind);  // for the host program and tests
    static bool isIOS() { return current() == PlatformKind::ios; }
    static bool isAndroid() { return current() == PlatformKind::android; }
};

}  // namespace ekyc
