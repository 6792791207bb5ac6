#include "step_four/EKycContract.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include "apis/ApiHelper.h"
#include "apis/SecretMask.h"
#include "components/EKycButtonAction.h"
#include "components/EKycMediumText.h"
#include "components/EKycRoundedBox.h"
#include "components/EKycScreen.h"
#include "platform/Console.h"
#include "step_four/ContractWebPage.h"

namespace ekyc {
namespace {

constexpr QRgb kBoxBorder = 0xFFD0D0D0;

}  // namespace

EKycContract::EKycContract(BuildContext context, QWidget* parent) : EKycPage(context, parent) {
    setObjectName(QStringLiteral("EKycContract"));
    QVBoxLayout* page = column();
    page->addSpacing(24);
    auto* title = new EKycMediumText(QStringLiteral("Thông tin hợp đồng"), 18, QFont::Bold);
    title->setObjectName(QStringLiteral("title"));
    page->addWidget(sideGaps(title, qRound(ekycScreenWidth(this) * 0.05)));
    page->addSpacing(24);

    box_ = new EKycRoundedBox(Qt::transparent, QColor::fromRgba(kBoxBorder), 1, EKycRoundedBox::Radii::all(20));
    box_->setObjectName(QStringLiteral("contractBox"));
    const QSize screen = context.isValid() ? context.screenSize() : QSize(ekycScreenWidth(this), 844);
    box_->setFixedSize(qRound(screen.width() * 0.9), qRound(screen.height() * 0.7));
    // The 16-px inner margin inside the border. A stacked layout leaves its own margins out, so a column
    // around it keeps them.
    auto* padding = new QVBoxLayout(box_);
    padding->setContentsMargins(16, 16, 16, 16);
    boxContent_ = new QStackedLayout;
    padding->addLayout(boxContent_);
    failure_ = new EKycMediumText(QString::fromUtf8(ApiHelper::kGenericError), 14, QFont::Normal, QFont::StyleNormal,
                                  Qt::AlignCenter);
    failure_->setObjectName(QStringLiteral("loadFailure"));
    boxContent_->addWidget(new QWidget);  // empty until the address is known
    boxContent_->addWidget(failure_);
    page->addWidget(centredRow(box_));
    page->addSpacing(24);

    auto* agree = new EKycButtonAction(QStringLiteral("Đồng ý"), true, false, [this] { close(); });
    agree->setObjectName(QStringLiteral("agree"));
    page->addWidget(sideGaps(agree));
    page->addSpacing(16);

    showAddress();
    loadBaseUrl();
}

// The base address and the token are at hand here; the view is built with both at once.
void EKycContract::loadBaseUrl() {
    const ApiHelper api;
    contractUrl_ = api.getUrl() + QStringLiteral("contract?token=") + api.getJWT();
    isBaseUrlLoaded_ = true;
    showAddress();
    showPage();
}

// The address as the console may show it: the token never leaves the module in clear.
void EKycContract::showAddress() { Console::print(QStringLiteral("AAAA: ") + SecretMask::url(contractUrl_)); }

void EKycContract::showPage() {
    const QUrl address(contractUrl_);
    // The view draws nothing (black on a phone) until its page has come: it loads and draws under the
    // empty box, which goes once the page is there.
    auto* viewArea = new QWidget;
    auto* layers = new QStackedLayout(viewArea);
    layers->setStackingMode(QStackedLayout::StackAll);
    layers->setContentsMargins(0, 0, 0, 0);
    webView_ = new QWebEngineView;
    webView_->setObjectName(QStringLiteral("contractView"));
    webView_->setPage(new ContractWebPage(address, webView_));
    connect(webView_->page(), &QWebEnginePage::loadingChanged, this, &EKycContract::onLoadingChanged);
    layers->addWidget(webView_);
    loadingCover_ = new QWidget;
    loadingCover_->setObjectName(QStringLiteral("contractLoading"));
    loadingCover_->setAutoFillBackground(true);
    layers->addWidget(loadingCover_);
    layers->setCurrentWidget(loadingCover_);
    boxContent_->addWidget(viewArea);
    boxContent_->setCurrentWidget(viewArea);
    webView_->load(address);
}

void EKycContract::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            return onLoadFinished(true);
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // A navigation the page refused (an address that leaves goes to the system instead, or
            // nowhere): the page shown stays. Only with nothing shown yet is there nothing to show.
            if (pageShown_) return;
            [[fallthrough]];
        case QWebEngineLoadingInfo::LoadFailedStatus:
            return onLoadFinished(false);
    }
}

void EKycContract::onLoadFinished(bool ok) {
    loadFailed_ = !ok;
    if (ok) {
        pageShown_ = true;
        loadingCover_->hide();
    } else {
        Console::print(QStringLiteral("Contract page failed to load: ") + SecretMask::url(contractUrl_));
        boxContent_->setCurrentWidget(failure_);
    }
    emit pageLoaded(ok);
}

}  // namespace ekyc
