/*
 * Tracks toasts shown through the navigator's routes: a route whose content widget carries a
 * toastError property counts as a toast, with the widget's accessible name as its message and the
 * property's value as its colour. recordNewToasts marks each route it reports with a recorded
 * property, so a later call skips it. ToastScreen reacts to every routesChanged signal, stamping
 * when each toast route opens and closes, and its event filter notes paints of each sheet while it
 * is open. seen and seenFor then report only the painted toasts, optionally filtered by how long
 * each stayed open.
 */
#include "support/Toasts.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/Navigator.h"

namespace ekyc::test {

std::ostream& operator<<(std::ostream& os, const Toast& t) {
    return os << (t.error ? "red \"" : "black \"") << t.message.toStdString() << "\"";
}

void recordNewToasts(const Navigator& navigator, std::vector<Toast>& toasts) {
    for (Route* route : navigator.routes()) {
        // A route whose content is not set yet is skipped without being marked, so a later call
        // still reports it once the content exists.
        if (route->property("recorded").toBool() || !route->content()) continue;
        route->setProperty("recorded", true);
        const QVariant error = route->content()->property("toastError");
        if (error.isValid()) toasts.push_back({route->content()->accessibleName(), error.toBool()});
    }
}

ToastScreen::ToastScreen(const Navigator& navigator) : navigator_(navigator) {
    connect(&navigator, &Navigator::routesChanged, this, [this] { follow(); });
}

void ToastScreen::follow() {
    const auto now = Clock::now();
    const std::vector<Route*>& routes = navigator_.routes();
    const auto isOpen = [&routes](Route* route) { return std::find(routes.begin(), routes.end(), route) != routes.end(); };
    for (Shown& s : shown_)
        if (!s.closed && (!s.route || !isOpen(s.route.data()))) s.closed = now;
    for (Route* route : routes) {
        QWidget* sheet = route->content();
        if (!sheet || !sheet->property("toastError").isValid()) continue;
        // Closed entries stay in shown_ until clear, so a route already tracked is not added again
        // even after it closed.
        const bool known = std::any_of(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.route == route; });
        if (known) continue;
        sheet->installEventFilter(this);
        shown_.push_back({{sheet->accessibleName(), sheet->property("toastError").toBool()}, route, sheet, false, now, {}});
    }
}

bool ToastScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint)
        for (Shown& s : shown_)
            if (s.sheet == watched && !s.closed) s.painted = true;
    return QObject::eventFilter(watched, event);
}

std::vector<Toast> ToastScreen::seen() const { return seenFor(Clock::duration::zero()); }

std::vector<Toast> ToastScreen::seenFor(Clock::duration time) const {
    const auto now = Clock::now();
    std::vector<Toast> toasts;
    for (const Shown& s : shown_)
        if (s.painted && s.closed.value_or(now) - s.opened >= time) toasts.push_back(s.toast);
    return toasts;
}

void ToastScreen::clear() { shown_.clear(); }

}  // namespace ekyc::test
