#pragma once
#include <cstdint>
#include <memory>
#include <utility>

namespace ekyc {

// Something a state holder asks the back end for: what one lead needs, a search, the newest load of
// a page. Asking it again (another lead, an edited search, a newer load) leaves the earlier askings
// unanswered: their answers are wanted by nobody and are dropped before they show or change anything
// (a call started for an asking carries it, see BuildContext::askingFor).
class Question {
public:
    // One asking of the question. It stays current until the question is asked again or goes with its
    // holder, so a current asking also says that the holder still lives.
    class Asking {
    public:
        bool isCurrent() const {
            const std::shared_ptr<const std::uint64_t> count = count_.lock();
            return count && *count == at_;
        }
        // `action`, to run later, that runs only while this asking is current: a busy mark is lowered
        // by the end of the call that raised it, not by one that another lead or a newer question has
        // replaced meanwhile.
        template <class Action>
        auto ifCurrent(Action action) const {
            return [asking = *this, action = std::move(action)]() mutable {
                if (asking.isCurrent()) action();
            };
        }

    private:
        friend class Question;
        Asking(std::weak_ptr<const std::uint64_t> count, std::uint64_t at) : count_(std::move(count)), at_(at) {}

        std::weak_ptr<const std::uint64_t> count_;
        std::uint64_t at_;
    };

    Question() = default;
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;

    // The question as it is asked now.
    Asking current() const { return Asking(count_, *count_); }
    // Asks it anew: every earlier asking stops being current.
    Asking askAgain() {
        ++*count_;
        return current();
    }

private:
    std::shared_ptr<std::uint64_t> count_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace ekyc
