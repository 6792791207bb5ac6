#include "step_four/ContractWebPage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

#include "apis/SecretMask.h"
#include "platform/Console.h"
#include "platform/UrlLauncher.h"

namespace ekyc {
namespace {

// Stands for a window the contract opens: its first address is offered to the launcher, then it goes.
class ExternalWindow : public QWebEnginePage {
public:
    ExternalWindow(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> offer)
        : QWebEnginePage(profile, parent), offer_(std::move(offer)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (offer_) offer_(url);
        offer_ = nullptr;
        deleteLater();
        return false;
    }

private:
    std::function<void(const QUrl&)> offer_;
};

const QString kNoTap = QStringLiteral(" (no tap of the customer's)");

void refuse(const QString& what) { Console::print(QStringLiteral("Contract link not opened: ") + what); }

}  // namespace

ContractWebPage::ContractWebPage(const QUrl& home, QObject* parent) : QWebEnginePage(parent), home_(home) {
    if (parent) watchInput(parent);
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
    switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) watchInput(child);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            [[fallthrough]];
        case QEvent::TouchEnd:
            lastTap_.start();
            tapUnused_ = true;
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                lastTap_.start();
                tapUnused_ = true;
            }
            break;
        }
        default:
            break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

bool ContractWebPage::takeTap() {
    if (!tapUnused_ || !lastTap_.isValid() || lastTap_.elapsed() > kTapValidMs) return false;
    tapUnused_ = false;
    return true;
}

void ContractWebPage::launch(const QUrl& url) {
    if (!isLaunchable(url)) return refuse(SecretMask::url(url.toString()));
    UrlLauncher::launch(url);
}

bool ContractWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (sameOrigin(url, home_)) return true;
    // Inner frames of other origins (fonts, embedded documents) are the page's own business only on
    // its origin; a page of its own may not take the customer elsewhere inside the module.
    if (!isMainFrame) return false;
    if (!isLaunchable(url)) refuse(SecretMask::url(url.toString()));
    else if (!takeTap()) refuse(SecretMask::url(url.toString()) + kNoTap);
    else launch(url);
    return false;
}

QWebEnginePage* ContractWebPage::createWindow(WebWindowType) {
    // A window takes a tap of the customer's, one window for each; without one the page's script is
    // told that no window opened.
    if (!takeTap()) {
        refuse(QStringLiteral("a new window") + kNoTap);
        return nullptr;
    }
    QPointer<ContractWebPage> self(this);
    return new ExternalWindow(profile(), this, [self](const QUrl& url) {
        if (self) self->launch(url);
    });
}

void ContractWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int lineNumber,
                                               const QString& sourceID) {
    Console::print(QStringLiteral("CONTRACT_CONSOLE: ") + SecretMask::anyText(message) + QStringLiteral(" (") +
                   SecretMask::url(sourceID) + QLatin1Char(':') + QString::number(lineNumber) + QLatin1Char(')'));
}

}  // namespace ekyc
