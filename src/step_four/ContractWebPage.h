#pragma once
#include <QUrl>
#include <QWebEnginePage>

namespace ekyc {

// The web page of the contract view. Navigation stays on the origin of the contract address; links
// elsewhere, and pages the contract opens in new windows, go to the system through the URL launcher.
class ContractWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    ContractWebPage(const QUrl& home, QObject* parent = nullptr);

    static bool sameOrigin(const QUrl& a, const QUrl& b);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // The page's own console lines reach the module's console masked, never the process's stderr.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    QUrl home_;
};

}  // namespace ekyc
