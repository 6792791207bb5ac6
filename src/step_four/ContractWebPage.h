#pragma once
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>

namespace ekyc {

// The web page of the contract view. Navigation stays on the origin of the contract address. An https
// address elsewhere, followed or opened in a new window, goes to the system through the URL launcher,
// and only for a tap or key of the customer's on the view (its parent), one address per tap; anything
// else the page asks for goes nowhere.
class ContractWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // `parent` is the view that shows the page: the customer's taps and keys there are watched.
    ContractWebPage(const QUrl& home, QObject* parent = nullptr);

    static bool sameOrigin(const QUrl& a, const QUrl& b);
    // What may leave the module at all: an https address with a host.
    static bool isLaunchable(const QUrl& url);
    // How long a tap of the customer's may stand behind an address that leaves.
    static constexpr int kTapValidMs = 5000;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // The page's own console lines reach the module's console masked, never the process's stderr.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchInput(QObject* object);
    // Uses up the customer's last tap when it is recent and unused yet.
    bool takeTap();
    // Hands `url` to the launcher when it may leave at all.
    void launch(const QUrl& url);

    QUrl home_;
    // Started at the customer's last tap or key on the view; an address that leaves uses it up.
    QElapsedTimer lastTap_;
    bool tapUnused_ = false;
};

}  // namespace ekyc
