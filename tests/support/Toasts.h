#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

namespace ekyc {
class Navigator;
class Route;
}

namespace ekyc::test {

struct Toast {
    QString message;
    bool error = false;
    bool operator==(const Toast&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Toast& t);

// Appends the toasts among `navigator`'s routes that were not seen before, bottom first.
// Call it on every change of the routes, so a toast that closes quickly is still caught.
void recordNewToasts(const Navigator& navigator, std::vector<Toast>& toasts);

// What the customer sees of the toasts over time on `navigator`'s window (which must be shown): a
// toast closed before it was ever painted was never on screen, whatever opened it.
class ToastScreen : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    explicit ToastScreen(const Navigator& navigator);

    // The toasts painted on screen, in the order they opened.
    std::vector<Toast> seen() const;
    // Those of them that stayed open at least `time` (a toast's whole display time, say): what the
    // customer could read.
    std::vector<Toast> seenFor(Clock::duration time) const;
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        Toast toast;
        QPointer<Route> route;
        const QObject* sheet = nullptr;
        bool painted = false;
        Clock::time_point opened;
        std::optional<Clock::time_point> closed;
    };
    void follow();

    const Navigator& navigator_;
    std::vector<Shown> shown_;
};

}  // namespace ekyc::test
