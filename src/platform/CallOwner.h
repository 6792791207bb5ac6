#pragma once
#include <QPointer>
#include <QWidget>

namespace ekyc {

// Thrown into a screen's flow in place of an answer that arrives after the screen's route is gone:
// it unwinds the flow without acting on the answer (no navigation, no toast, no state). It is not a
// std::exception, so the flows' error handlers, which print and show toasts, let it pass.
struct ScreenGone {};

// The screen an awaited call belongs to. A default owner belongs to no screen: its calls always
// complete. A screen is gone once the navigator has taken its route off (or the screen is deleted);
// a screen not yet pushed is not gone.
class CallOwner {
public:
    CallOwner() = default;
    explicit CallOwner(const QWidget* screen) : screen_(screen), owned_(screen != nullptr) {}

    bool isGone() const;
    const QWidget* screen() const { return screen_; }

    // The owner of the calls being started right now. Calls run at once up to their first wait and
    // take their owner there, so what they show when they answer can be dropped with the flow.
    static CallOwner current();

    class Starting;

private:
    QPointer<const QWidget> screen_;
    bool owned_ = false;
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
