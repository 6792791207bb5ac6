/*
 * State lives behind a shared_ptr, so every Awaiter reads the same result. The first complete or
 * completeError wins and later calls are ignored. State holds a single waiter handle. Resuming
 * needs a QCoreApplication instance and its event loop.
 */
#pragma once
// A one-shot result that a coroutine can co_await: completed by a callback later.
// The waiting coroutine is resumed from the event loop, never inside complete().
#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ekyc {

template <class T>
class Completer {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        bool done = false;
    };

public:
    Completer() : state_(std::make_shared<State>()) {}

    bool isCompleted() const { return state_->done; }

    void complete(T value) {
        if (state_->done) return;
        state_->value = std::move(value);
        finish();
    }
    void completeError(std::exception_ptr error) {
        if (state_->done) return;
        state_->error = std::move(error);
        finish();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        // Already completed: the coroutine does not suspend and reads the result at once.
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
        T await_resume() {
            if (state->error) std::rethrow_exception(state->error);
            // Moves the value out of the shared state.
            return std::move(*state->value);
        }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    void finish() {
        state_->done = true;
        // With no waiter yet, the result stays in State and a later co_await finds done set.
        if (!state_->waiter) return;
        // The lambda holds its own reference, so State outlives the Completer if the Completer is
        // destroyed before the event loop runs.
        auto state = state_;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state] {
                // Clearing the handle ensures it is resumed at most once.
                auto handle = std::exchange(state->waiter, nullptr);
                if (handle) handle.resume();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> state_;
};

}  // namespace ekyc
