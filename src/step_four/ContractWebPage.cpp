#include "step_four/ContractWebPage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWidget>
#include <utility>

#include "apis/SecretMask.h"
#include "platform/Console.h"
#include "platform/UrlLauncher.h"

namespace ekyc {
namespace {

// Addresses kept while the tapped link is being read; a page asking for more loses the rest.
constexpr int kMaxWaiting = 16;

const QString kNoTap = QStringLiteral(" (no tap of the customer's)");
const QString kNotTheLink = QStringLiteral(" (not the link the customer tapped)");

// An address the page chose: besides its query, any part of it may be data, as in any text of unknown shape.
QString pageAddress(const QString& address) { return SecretMask::anyText(SecretMask::url(address)); }

void refuse(const QUrl& url, const QString& why = {}) {
    Console::print(QStringLiteral("Contract link not opened: ") + pageAddress(url.toString()) + why);
}

// Runs in the module's own script world, where the page's scripts can neither see nor replace what it
// calls: the address of the link element under the point (CSS pixels), or of the focused one.
QString linkUnder(std::optional<QPointF> point) {
    const QString node = point ? QStringLiteral("document.elementFromPoint(%1, %2)").arg(point->x()).arg(point->y())
                               : QStringLiteral("document.activeElement");
    return QStringLiteral("(function () { var node = %1;"
                          " var link = node && node.closest ? node.closest('a[href], area[href]') : null;"
                          " return link && typeof link.href === 'string' ? link.href : ''; })()")
        .arg(node);
}

}  // namespace

ContractWebPage::ContractWebPage(const QUrl& home, QObject* parent)
    : QWebEnginePage(parent), home_(home), view_(qobject_cast<QWidget*>(parent)) {
    if (parent) watchInput(parent);
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { offer(request.requestedUrl()); });
}

bool ContractWebPage::sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool ContractWebPage::isLaunchable(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The view's input goes to widgets it makes as it goes (the one that renders the page among them).
void ContractWebPage::watchInput(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watchInput(child);
}

bool ContractWebPage::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Where a point of the watched widget lies in the view.
    const auto inView = [this, widget](QPointF point) {
        if (!view_ || !widget || widget == view_) return point;
        return QPointF(widget->mapTo(view_, point.toPoint()));
    };
    switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) watchInput(child);
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) startTap(inView(mouse->position()));
            break;
        }
        case QEvent::TouchEnd: {
            const auto* touch = static_cast<QTouchEvent*>(event);
            if (!touch->points().isEmpty()) startTap(inView(touch->points().first().position()));
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) startTap(std::nullopt);
            break;
        }
        default:
            break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

void ContractWebPage::startTap(std::optional<QPointF> point) {
    for (const QUrl& url : tap_.waiting) refuse(url, kNotTheLink);
    tap_ = Tap{tap_.number + 1, {}, false, {}, false, {}};
    tap_.at.start();
    std::optional<QPointF> css = point;
    if (css && zoomFactor() > 0) *css /= zoomFactor();
    const quint64 number = tap_.number;
    QPointer<ContractWebPage> self(this);
    runJavaScript(linkUnder(css), QWebEngineScript::ApplicationWorld, [self, number](const QVariant& result) {
        if (self) self->onLinkRead(number, QUrl(result.toString()));
    });
}

void ContractWebPage::onLinkRead(quint64 tap, const QUrl& link) {
    if (tap != tap_.number) return;  // a later tap has come
    tap_.linkRead = true;
    tap_.link = link;
    const QList<QUrl> waiting = std::exchange(tap_.waiting, {});
    for (const QUrl& url : waiting) offer(url);
}

void ContractWebPage::offer(const QUrl& url) {
    if (!isLaunchable(url)) return refuse(url);
    if (tap_.number == 0 || tap_.used || tap_.at.elapsed() > kTapValidMs) return refuse(url, kNoTap);
    if (!tap_.linkRead) {
        // The tap's link is on its way: the address waits for it.
        if (tap_.waiting.contains(url)) return;
        if (tap_.waiting.size() < kMaxWaiting) tap_.waiting.append(url);
        else refuse(url, kNotTheLink);
        return;
    }
    if (tap_.link.isEmpty() || url != tap_.link) return refuse(url, kNotTheLink);
    tap_.used = true;
    UrlLauncher::launch(url);
}

bool ContractWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (sameOrigin(url, home_)) return true;
    // Inner frames of other origins (fonts, embedded documents) are the page's own business only on
    // its origin; a page of its own may not take the customer elsewhere inside the module.
    if (!isMainFrame) return false;
    offer(url);
    return false;
}

QWebEnginePage* ContractWebPage::createWindow(WebWindowType) { return nullptr; }

void ContractWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int lineNumber,
                                               const QString& sourceID) {
    Console::print(QStringLiteral("CONTRACT_CONSOLE: ") + SecretMask::anyText(message) + QStringLiteral(" (") +
                   pageAddress(sourceID) + QLatin1Char(':') + QString::number(lineNumber) + QLatin1Char(')'));
}

}  // namespace ekyc
