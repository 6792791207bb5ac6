#include "platform/CallOwner.h"

#include "platform/Navigator.h"

namespace ekyc {
namespace {

// All app logic runs on the UI thread; workers never start calls.
CallOwner& ambientOwner() {
    static CallOwner owner;
    return owner;
}

}  // namespace

bool CallOwner::isGone() const { return owned_ && (!screen_ || Navigator::isRouteClosed(screen_)); }

CallOwner CallOwner::current() { return ambientOwner(); }

CallOwner::Starting::Starting(const CallOwner& owner) : previous_(ambientOwner()) { ambientOwner() = owner; }

CallOwner::Starting::~Starting() { ambientOwner() = previous_; }

}  // namespace ekyc
