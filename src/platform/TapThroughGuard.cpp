#include "platform/TapThroughGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

#include "platform/Route.h"

namespace ekyc {

TapThroughGuard::TapThroughGuard(QWidget* stage, std::function<Route*()> topRoute, QObject* parent)
    : QObject(parent), stage_(stage), topRoute_(std::move(topRoute)) {
    // Presses reach the widget under the finger directly: only the application sees them all first.
    qApp->installEventFilter(this);
}

TapThroughGuard::~TapThroughGuard() { qApp->removeEventFilter(this); }

bool TapThroughGuard::startsOrContinuesGesture(const QMouseEvent& press) {
    const quint64 time = press.timestamp();
    const QPointF at = press.globalPosition();
    // A press Qt hands on to a parent widget, or the double click it makes of a press, is the same
    // press again.
    if (hasPress_ && time == lastPressTime_ && at == lastPressAt_) return swallowing_;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool sameGesture = hasPress_ && time >= lastPressTime_ &&
                             time - lastPressTime_ <= quint64(hints->mouseDoubleClickInterval()) &&
                             (at - lastPressAt_).manhattanLength() <= hints->mouseDoubleClickDistance();
    hasPress_ = true;
    lastPressTime_ = time;
    lastPressAt_ = at;
    Route* top = topRoute_();
    if (!sameGesture) {
        gestureRoute_ = top;
        return false;
    }
    return top != gestureRoute_;
}

bool TapThroughGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !stage_->isAncestorOf(widget)) return false;
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:  // the second press of a double click may come as this alone
            swallowing_ = startsOrContinuesGesture(*static_cast<QMouseEvent*>(event));
            return swallowing_;
        case QEvent::MouseButtonRelease: {
            const bool swallowed = swallowing_;
            swallowing_ = false;
            return swallowed;
        }
        default:  // a move
            return swallowing_;
    }
}

}  // namespace ekyc
