#pragma once
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Route.h"

namespace ekyc {

// Stack of full-screen pages, dialogs and bottom sheets over one stage widget. A page takes no press
// of a tap that began before it showed (see TapThroughGuard).
class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(QWidget* stage);
    ~Navigator() override;

    // Takes ownership of `content`.
    Route* push(QWidget* content, RouteOptions options = RouteOptions::page());
    // Replaces the top route; the replaced one completes with `result`.
    Route* pushReplacement(QWidget* content, RouteOptions options = RouteOptions::page(),
                           const QVariant& result = {});
    // Pops the top route with `result`; false when only the first route is left.
    bool pop(const QVariant& result = {});
    // Removes one given route wherever it stands; false if it is not open here.
    bool removeRoute(Route* route, const QVariant& result = {});

    bool canPop() const { return routes_.size() > 1; }
    Route* topRoute() const { return routes_.empty() ? nullptr : routes_.back(); }
    const std::vector<Route*>& routes() const { return routes_; }
    // The open route showing `content`, or null.
    Route* routeOf(const QWidget* content) const;
    // `content` is the newest page, whatever dialogs, sheets or toasts show above it.
    bool isTopPage(const QWidget* content) const;
    // What the route just below `route` shows; null when `route` is the first or not open here.
    QWidget* contentBelow(const Route* route) const;
    // True once `content` has been on a navigator and its route has been taken off; false while
    // it shows and before it is pushed.
    static bool isRouteClosed(const QWidget* content);

    // The system back action: the route's own handler, else pop, else leave the module.
    void handleBackAction();
    void setSystemPopHandler(std::function<void()> handler) { systemPop_ = std::move(handler); }
    void systemPop();

    void relayout();

signals:
    void routesChanged();

private:
    void detach(Route* route, const QVariant& result);
    // A route uncovered again gets back the focus it had last: when another was pushed over it, or what
    // it gave itself while covered.
    static void restoreFocus(Route* route);
    void updateVisibility();

    QWidget* stage_;
    std::vector<Route*> routes_;
    std::function<void()> systemPop_;
};

}  // namespace ekyc
