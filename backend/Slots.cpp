/*
 * take waits under the mutex until free_ is positive or the wait runs out. Each ticket's
 * destructor returns its place and wakes one waiter, unless the ticket was moved from.
 */
#include "Slots.h"

#include <utility>

namespace backend {

Slots::Ticket::Ticket(Ticket&& other) noexcept : slots_(std::exchange(other.slots_, nullptr)) {}

Slots::Ticket::~Ticket() {
    if (slots_) slots_->giveBack();
}

std::optional<Slots::Ticket> Slots::take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, wait, [this] { return free_ > 0; })) return std::nullopt;
    --free_;
    return Ticket(*this);
}

void Slots::giveBack() {
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    freed_.notify_one();
}

}  // namespace backend
