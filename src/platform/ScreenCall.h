#pragma once
// Awaiting a call on behalf of a screen. Every awaited call of a screen's flow goes through
// whileShown(): when the call answers after the screen's route is gone, or after what it was asked for
// has been asked again (a context of BuildContext::askingFor), the flow unwinds with ScreenGone instead
// of navigating, showing toasts or changing state for an answer nobody wants. Back-end calls also drop
// their own toasts then (the client checks the owner it was started for).
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <qcoro/qcorotask.h>

#include "platform/BuildContext.h"
#include "platform/CallOwner.h"

namespace ekyc {

namespace detail {

template <class T>
QCoro::Task<T> awaitForOwner(CallOwner owner, QCoro::Task<T> call) {
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            value = true;
        } else {
            value = co_await std::move(call);
        }
    } catch (const ScreenGone&) {
        throw;
    } catch (...) {
        error = std::current_exception();
    }
    if (owner.isGone()) throw ScreenGone();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*value);
}

}  // namespace detail

// Starts `makeCall()` (a function returning a QCoro::Task) for the screen of `context` and gives the
// task to co_await. Hold the result in a named local before awaiting it (g++ 12 and temporaries).
template <class MakeCall>
auto whileShown(const BuildContext& context, MakeCall&& makeCall) -> std::invoke_result_t<MakeCall&> {
    using Call = std::invoke_result_t<MakeCall&>;
    const CallOwner owner = context.owner();
    Call call = [&] {
        const CallOwner::Starting starting(owner);
        return makeCall();
    }();
    return detail::awaitForOwner(owner, std::move(call));
}

}  // namespace ekyc
