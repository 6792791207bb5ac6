#include "step_four/ContractWebPage.h"

#include "apis/SecretMask.h"
#include "platform/Console.h"
#include "platform/UrlLauncher.h"

namespace ekyc {
namespace {

// Stands for a window the contract opens: its first address goes to the launcher, then it goes.
class ExternalWindow : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        UrlLauncher::launch(url);
        deleteLater();
        return false;
    }
};

}  // namespace

ContractWebPage::ContractWebPage(const QUrl& home, QObject* parent) : QWebEnginePage(parent), home_(home) {}

bool ContractWebPage::sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool ContractWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (sameOrigin(url, home_)) return true;
    // Inner frames of other origins (fonts, embedded documents) are the page's own business only on
    // its origin; a page of its own may not take the customer elsewhere inside the module.
    if (isMainFrame) UrlLauncher::launch(url);
    return false;
}

QWebEnginePage* ContractWebPage::createWindow(WebWindowType) { return new ExternalWindow(profile(), this); }

void ContractWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int lineNumber,
                                               const QString& sourceID) {
    Console::print(QStringLiteral("CONTRACT_CONSOLE: ") + SecretMask::anyText(message) + QStringLiteral(" (") +
                   SecretMask::url(sourceID) + QLatin1Char(':') + QString::number(lineNumber) + QLatin1Char(')'));
}

}  // namespace ekyc
