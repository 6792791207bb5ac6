/*
 * Decides whether an awaited call's answer is still wanted, and which owner is current while calls
 * start. isGone checks the owned screen first, then every asking. Starting swaps the shared
 * ambient owner in and puts the previous one back when its scope ends, so nested scopes unwind in
 * order.
 */
#include "platform/CallOwner.h"

#include <algorithm>

#include "platform/Navigator.h"

namespace ekyc {
namespace {

// All app logic runs on the UI thread; workers never start calls.
CallOwner& ambientOwner() {
    static CallOwner owner;
    return owner;
}

}  // namespace

bool CallOwner::isGone() const {
    if (owned_ && (!screen_ || Navigator::isRouteClosed(screen_))) return true;
    return std::any_of(askings_.begin(), askings_.end(), [](const Question::Asking& a) { return !a.isCurrent(); });
}

CallOwner CallOwner::asking(const Question::Asking& asking) const {
    CallOwner owner = *this;
    owner.askings_.push_back(asking);
    return owner;
}

CallOwner CallOwner::current() { return ambientOwner(); }

CallOwner::Starting::Starting(const CallOwner& owner) : previous_(ambientOwner()) { ambientOwner() = owner; }

CallOwner::Starting::~Starting() { ambientOwner() = previous_; }

}  // namespace ekyc
