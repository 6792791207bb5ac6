#pragma once
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/Question.h"

namespace ekyc {

// Thrown into a flow in place of an answer nobody wants any more: the screen's route is gone, or what
// the call was asked for has been asked again (another lead, an edited question, a newer load). It
// unwinds the flow without acting on the answer (no navigation, no toast, no state). It is not a
// std::exception, so the flows' error handlers, which print and show toasts, let it pass.
struct ScreenGone {};

// Who wants the answer of an awaited call: the screen it belongs to and the askings it answers. A
// default owner belongs to no screen and answers no asking: its calls always complete. An owner is
// gone once the navigator has taken its screen's route off (or the screen is deleted), or once one of
// its askings is no longer current; a screen not yet pushed is not gone.
class CallOwner {
public:
    CallOwner() = default;
    explicit CallOwner(const QWidget* screen) : screen_(screen), owned_(screen != nullptr) {}

    bool isGone() const;
    const QWidget* screen() const { return screen_; }
    // The same owner, wanting the answer only while `asking` is current too.
    CallOwner asking(const Question::Asking& asking) const;

    // The owner of the calls being started right now. Calls run at once up to their first wait and
    // take their owner there, so what they show when they answer can be dropped with the flow.
    static CallOwner current();

    class Starting;

private:
    QPointer<const QWidget> screen_;
    bool owned_ = false;
    std::vector<Question::Asking> askings_;
};

// Makes an owner current for the synchronous code of its scope. Never keep one across a co_await.
class CallOwner::Starting {
public:
    explicit Starting(const CallOwner& owner);
    ~Starting();
    Starting(const Starting&) = delete;
    Starting& operator=(const Starting&) = delete;

private:
    CallOwner previous_;
};

}  // namespace ekyc
