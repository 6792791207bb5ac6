#pragma once
#include <utility>

namespace ekyc {

// Runs its action when the scope ends, however it ends. The flows use it to end their busy state
// also when they unwind because their screen is gone.
template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

}  // namespace ekyc
