#pragma once
// A fixed number of places for work that must not all run at once: a place is held while its ticket
// lives, and one that is not free within a wait is not given.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace backend {

class Slots {
public:
    class Ticket {
    public:
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&&) = delete;
        ~Ticket();

    private:
        friend class Slots;
        explicit Ticket(Slots& owner) : slots_(&owner) {}
        Slots* slots_;
    };

    explicit Slots(int count) : free_(count) {}

    // A place, when one is free or frees within `wait`.
    std::optional<Ticket> take(std::chrono::milliseconds wait);

private:
    void giveBack();

    std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
};

}  // namespace backend
