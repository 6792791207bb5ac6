#pragma once
#include <QString>
#include <ostream>
#include <vector>

namespace ekyc {
class Navigator;
}

namespace ekyc::test {

struct Toast {
    QString message;
    bool error = false;
    bool operator==(const Toast&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Toast& t);

// Appends the toasts among `navigator`'s routes that were not seen before, bottom first.
// Call it on every change of the routes, so a toast that closes quickly is still caught.
void recordNewToasts(const Navigator& navigator, std::vector<Toast>& toasts);

}  // namespace ekyc::test
