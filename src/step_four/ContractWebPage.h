#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <optional>

class QWidget;

namespace ekyc {

// The web page of the contract view. Navigation stays on the origin of the contract address. An https
// address elsewhere goes to the system through the URL launcher only as the customer's own tap on a
// link: at each tap (or Enter) on the view the page reads, through its own hit test, the link under the
// tap point, and one navigation or new window to exactly that link's address leaves, once. Whatever
// else the page asks for, followed or opened in a new window, goes nowhere.
class ContractWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // `parent` is the view that shows the page: the customer's taps and keys there are watched.
    ContractWebPage(const QUrl& home, QObject* parent = nullptr);

    static bool sameOrigin(const QUrl& a, const QUrl& b);
    // What may leave the module at all: an https address with a host.
    static bool isLaunchable(const QUrl& url);
    // How long a tap of the customer's may stand behind the address that leaves.
    static constexpr int kTapValidMs = 5000;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // No window opens: the address the page asks a new window for is offered like a navigation.
    QWebEnginePage* createWindow(WebWindowType type) override;
    // The page's own console lines reach the module's console masked, never the process's stderr.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The customer's last tap and the link found under it.
    struct Tap {
        quint64 number = 0;  // 0: none yet
        QElapsedTimer at;
        bool linkRead = false;
        QUrl link;  // empty when the tap was on no link
        bool used = false;
        QList<QUrl> waiting;  // addresses asked for before the link was read
    };

    void watchInput(QObject* object);
    // A tap at `point` in the view (or, without one, Enter on the focused element): reads its link.
    void startTap(std::optional<QPointF> point);
    void onLinkRead(quint64 tap, const QUrl& link);
    // An address the page asks to leave for: launched when it is the tapped link's, else refused.
    void offer(const QUrl& url);

    QUrl home_;
    QPointer<QWidget> view_;
    Tap tap_;
};

}  // namespace ekyc
