#include "platform/Navigator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <iterator>

#include "platform/TapThroughGuard.h"

namespace ekyc {
namespace {

// Set on a route's content when it is pushed (true) and taken off (false).
constexpr char kRouteOpenProperty[] = "ekycRouteOpen";

// The full-stage frame of one route: paints the barrier, places the content, and turns a
// tap on the barrier into a dismissal when the route allows it.
class RouteFrame : public QWidget {
public:
    RouteFrame(QWidget* stage, Route* route, std::function<void()> dismiss)
        : QWidget(stage), route_(route), dismiss_(std::move(dismiss)) {
        setAttribute(Qt::WA_NoSystemBackground);
        route->content()->setParent(this);
        if (route->options().kind == RouteKind::page) route->content()->setAutoFillBackground(true);
    }

    void layoutContent() {
        QWidget* content = route_->content();
        if (!content) return;
        const QRect area = rect();
        switch (route_->options().kind) {
            case RouteKind::page:
                content->setGeometry(area);
                break;
            case RouteKind::dialog: {
                const int width = std::max(0, area.width() - 80);
                int height = content->hasHeightForWidth() ? content->heightForWidth(width)
                                                          : content->sizeHint().height();
                height = std::clamp(height, 0, std::max(0, area.height() - 48));
                content->setGeometry(40, (area.height() - height) / 2, width, height);
                break;
            }
            case RouteKind::bottomSheet: {
                int height = content->hasHeightForWidth() ? content->heightForWidth(area.width())
                                                          : content->sizeHint().height();
                height = std::clamp(height, 0, area.height());
                content->setGeometry(0, area.height() - height, area.width(), height);
                break;
            }
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutContent(); }
    void paintEvent(QPaintEvent*) override {
        if (route_->options().kind == RouteKind::page) return;
        QPainter(this).fillRect(rect(), route_->options().barrierColor);
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (route_->options().kind != RouteKind::page && route_->options().barrierDismissible) dismiss_();
    }

private:
    QPointer<Route> route_;
    std::function<void()> dismiss_;
};

}  // namespace

Navigator::Navigator(QWidget* stage) : QObject(stage), stage_(stage) {
    new TapThroughGuard(stage, [this] { return topRoute(); }, this);
    // What takes the focus in a covered route (a screen under a toast that moves its own focus) is what
    // that route gets back once uncovered.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now) return;
        for (Route* route : routes_)
            if (route != topRoute() && route->frame_ && route->frame_->isAncestorOf(now)) route->lastFocus_ = now;
    });
}

Navigator::~Navigator() {
    for (Route* route : routes_) {
        route->finish({});
        delete route;
    }
}

Route* Navigator::push(QWidget* content, RouteOptions options) {
    if (Route* below = topRoute(); below && below->frame_) {
        QWidget* focused = QApplication::focusWidget();
        below->lastFocus_ = focused && below->frame_->isAncestorOf(focused) ? focused : nullptr;
    }
    auto* route = new Route(content, options);
    content->setProperty(kRouteOpenProperty, true);
    QPointer<Route> guard(route);
    auto* frame = new RouteFrame(stage_, route, [this, guard] {
        if (guard) removeRoute(guard);
    });
    route->frame_ = frame;
    routes_.push_back(route);
    frame->setGeometry(stage_->rect());
    frame->layoutContent();
    frame->show();
    frame->raise();
    // The focus leaves the page below before it hides: hiding a focused page hands the focus down the
    // window's tab chain, into the new page's first field, which would lose it again at once.
    if (QWidget* focused = stage_->focusWidget(); focused && !frame->isAncestorOf(focused)) focused->clearFocus();
    updateVisibility();
    content->show();
    content->setFocus();
    emit routesChanged();
    return route;
}

Route* Navigator::pushReplacement(QWidget* content, RouteOptions options, const QVariant& result) {
    Route* old = topRoute();
    Route* pushed = push(content, options);
    if (old) detach(old, result);
    emit routesChanged();
    return pushed;
}

bool Navigator::pop(const QVariant& result) {
    if (!canPop()) return false;
    detach(routes_.back(), result);
    emit routesChanged();
    return true;
}

Route* Navigator::routeOf(const QWidget* content) const {
    for (Route* route : routes_)
        if (route->content() == content) return route;
    return nullptr;
}

bool Navigator::isTopPage(const QWidget* content) const {
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if ((*it)->options().kind == RouteKind::page) return (*it)->content() == content;
    return false;
}

QWidget* Navigator::contentBelow(const Route* route) const {
    const auto at = std::find(routes_.begin(), routes_.end(), route);
    if (at == routes_.end() || at == routes_.begin()) return nullptr;
    return (*std::prev(at))->content();
}

bool Navigator::removeRoute(Route* route, const QVariant& result) {
    if (std::find(routes_.begin(), routes_.end(), route) == routes_.end()) return false;
    detach(route, result);
    emit routesChanged();
    return true;
}

bool Navigator::isRouteClosed(const QWidget* content) {
    const QVariant open = content->property(kRouteOpenProperty);
    return open.isValid() && !open.toBool();
}

void Navigator::restoreFocus(Route* route) {
    QWidget* last = route->lastFocus_;
    route->lastFocus_ = nullptr;
    // Not a Tab reason: a text box would select all it holds, and the next key would replace it.
    if (last && last->isVisible() && last->isEnabled()) last->setFocus(Qt::OtherFocusReason);
}

void Navigator::detach(Route* route, const QVariant& result) {
    const bool wasTop = route == topRoute();
    routes_.erase(std::find(routes_.begin(), routes_.end(), route));
    if (QWidget* content = route->content()) content->setProperty(kRouteOpenProperty, false);
    QWidget* frame = route->frame_;
    route->frame_ = nullptr;
    if (frame) {
        // Hiding a focused widget hands the focus down the Tab chain to whatever comes next; the
        // route below gets its own focus back instead.
        if (QWidget* focused = QApplication::focusWidget(); focused && frame->isAncestorOf(focused)) focused->clearFocus();
        frame->hide();
        frame->deleteLater();
    }
    updateVisibility();
    if (wasTop && !routes_.empty()) restoreFocus(routes_.back());
    route->finish(result);
    route->deleteLater();
}

void Navigator::handleBackAction() {
    Route* top = topRoute();
    if (top && top->backActionHandler()) {
        top->backActionHandler()();
        return;
    }
    if (!pop()) systemPop();
}

void Navigator::systemPop() {
    if (systemPop_) systemPop_();
}

void Navigator::relayout() {
    for (Route* route : routes_) {
        if (auto* frame = static_cast<RouteFrame*>(route->frame_)) {
            frame->setGeometry(stage_->rect());
            frame->layoutContent();
        }
    }
}

// Pages hidden under another full page are not painted; dialogs and sheets show what is below.
void Navigator::updateVisibility() {
    bool covered = false;
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        QWidget* frame = (*it)->frame_;
        if (!frame) continue;
        frame->setVisible(!covered);
        if ((*it)->options().kind == RouteKind::page) covered = true;
    }
}

}  // namespace ekyc
