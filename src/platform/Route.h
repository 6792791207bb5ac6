#pragma once
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "platform/Completer.h"

namespace ekyc {

enum class RouteKind { page, dialog, bottomSheet };

struct RouteOptions {
    RouteKind kind = RouteKind::page;
    QColor barrierColor = QColor(0, 0, 0, 0x8A);  // black at 54 %, the usual modal scrim
    bool barrierDismissible = true;
    bool fullscreenDialog = false;

    static RouteOptions page() { return {}; }
    static RouteOptions fullscreenDialogPage() {
        RouteOptions o;
        o.fullscreenDialog = true;
        return o;
    }
    static RouteOptions dialog(bool dismissible = true) {
        RouteOptions o;
        o.kind = RouteKind::dialog;
        o.barrierDismissible = dismissible;
        return o;
    }
    static RouteOptions bottomSheet(QColor barrier = QColor(0, 0, 0, 0x8A)) {
        RouteOptions o;
        o.kind = RouteKind::bottomSheet;
        o.barrierColor = barrier;
        return o;
    }
};

class Navigator;

// One entry of the navigator's stack. Its result can be awaited: co_await route->result().
class Route : public QObject {
    Q_OBJECT
public:
    Route(QWidget* content, RouteOptions options) : content_(content), options_(options) {}

    QWidget* content() const { return content_; }
    const RouteOptions& options() const { return options_; }
    bool isOpen() const { return open_; }
    Completer<QVariant> result() const { return completer_; }

    // When set, the back action on this route calls it instead of popping.
    void setBackActionHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }
    const std::function<void()>& backActionHandler() const { return backHandler_; }

signals:
    void completed(const QVariant& result);

private:
    friend class Navigator;
    void finish(const QVariant& value) {
        if (!open_) return;
        open_ = false;
        completer_.complete(value);
        emit completed(value);
    }

    QPointer<QWidget> content_;
    RouteOptions options_;
    bool open_ = true;
    Completer<QVariant> completer_;
    std::function<void()> backHandler_;
    QWidget* frame_ = nullptr;
    // What had the keyboard focus in this route when another was pushed over it, or took it since.
    QPointer<QWidget> lastFocus_;
};

}  // namespace ekyc
