#pragma once
#include <QString>

#include "components/EKycPage.h"

class QStackedLayout;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace ekyc {

class EKycMediumText;

// The registration form and contract: the back end's contract page for the session's token in a web
// view, closed with "Đồng ý".
class EKycContract : public EKycPage {
    Q_OBJECT
public:
    explicit EKycContract(BuildContext context, QWidget* parent = nullptr);

    const QString& contractUrl() const { return contractUrl_; }
    bool isBaseUrlLoaded() const { return isBaseUrlLoaded_; }
    // Null until the address is known.
    QWebEngineView* webView() const { return webView_; }
    // Whether the page failed to load (its message shows instead of the view).
    bool loadFailed() const { return loadFailed_; }

signals:
    // The web view's load ended (tests and the flow wait for it).
    void pageLoaded(bool ok);

private:
    void loadBaseUrl();
    void showAddress();
    void showPage();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onLoadFinished(bool ok);

    QString contractUrl_;
    bool isBaseUrlLoaded_ = false;
    bool loadFailed_ = false;
    bool pageShown_ = false;  // a page has loaded in the view
    QWidget* box_ = nullptr;
    QStackedLayout* boxContent_ = nullptr;
    QWebEngineView* webView_ = nullptr;
    QWidget* loadingCover_ = nullptr;  // the empty box over the view while its page loads
    EKycMediumText* failure_ = nullptr;
};

}  // namespace ekyc
