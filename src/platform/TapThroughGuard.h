#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QMouseEvent;
class QWidget;

namespace ekyc {

class Route;

// Keeps a page from taking a press that began before it was shown, as phones do: the taps of one
// quick double tap make one gesture, and once the first tap has opened (or uncovered) another page,
// the rest of the gesture goes nowhere. A tap of the customer's own on the new page, however soon,
// is one the page takes.
class TapThroughGuard : public QObject {
public:
    // Watches the presses on `stage`; `topRoute` tells which route shows on top.
    TapThroughGuard(QWidget* stage, std::function<Route*()> topRoute, QObject* parent);
    ~TapThroughGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the press at hand is one the route now on top must not take.
    bool startsOrContinuesGesture(const QMouseEvent& press);

    QWidget* stage_;
    std::function<Route*()> topRoute_;
    // The last press seen: its time on the events' clock and where it was.
    bool hasPress_ = false;
    quint64 lastPressTime_ = 0;
    QPointF lastPressAt_;
    // The route on top when the gesture's first press came.
    QPointer<Route> gestureRoute_;
    // Set from a swallowed press to its release: the whole tap goes nowhere.
    bool swallowing_ = false;
};

}  // namespace ekyc
