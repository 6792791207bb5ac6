/*
 * Shows the declarations card that comes before the final OTP: a white rounded card on a dark
 * backdrop holding link paragraphs, a confirm button and a cancel button. Each link tap goes
 * through onLink. The contract link builds the contract page from the web library and pushes it,
 * and any other link maps through documentUrl to an address handed to the URL launcher. refresh
 * copies the notifier's OTP busy state onto the confirm button and recolours the paragraphs.
 * Confirm and cancel each log an event first, then either ask the notifier for the final step or
 * close the page.
 */
#include "step_four/EKycStepFourConfirm.h"

#include <QUrl>
#include <QVBoxLayout>

#include "apis/ApiHelper.h"
#include "components/EKycButtonAction.h"
#include "components/EKycButtonActionNoBg.h"
#include "components/EKycLinkText.h"
#include "components/EKycMediumText.h"
#include "components/EKycRoundedBox.h"
#include "components/EKycScreen.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "platform/Navigator.h"
#include "platform/UrlLauncher.h"
#include "step_four/ContractPageLoader.h"
#include "step_four/EKycStepFourNotifier.h"

namespace ekyc {
namespace {

constexpr QRgb kBackdrop = 0xFF2B343D;
constexpr QRgb kRule = 0xFFA7ADB2;
// The link name the contract paragraph carries, which onLink checks before anything else. It must
// differ from the three document names that documentUrl knows.
const QString kContractLink = QStringLiteral("contract");

// A one-pixel line painted in the rule colour. autoFillBackground is what makes the palette's
// Window colour fill the widget at all.
QWidget* rule() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kRule));
    line->setPalette(pal);
    return line;
}

}  // namespace

// Any other name, the contract link's among them, gives an empty string.
QString EKycStepFourConfirm::documentUrl(const QString& link) {
    if (link == QLatin1String("payment"))
        return QStringLiteral("https://korvel.vn/tai-lieu/dieu-kien-giao-dich-chung-tai-khoan-thanh-toan.pdf");
    if (link == QLatin1String("debitCard"))
        return QStringLiteral("https://ebanking.korvel.vn/tai-lieu/dieu-kien-giao-dich-chung-the-ghi-no.pdf");
    if (link == QLatin1String("eBanking"))
        return QStringLiteral("https://korvel.vn/dieu-kien-giao-dich-chung-dich-vu-ngan-hang-dien-tu");
    return {};
}

EKycStepFourConfirm::EKycStepFourConfirm(BuildContext context, QWidget* parent) : EKycPage(context, parent) {
    setObjectName(QStringLiteral("EKycStepFourConfirm"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kBackdrop));
    setPalette(pal);
    centreVertically();
    column()->addWidget(centredRow(buildCard()));
    // "Xác nhận" follows the request's busy state: a press while it runs does nothing.
    listenTo(context.read<EKycStepFourNotifier>());
    refresh();
}

QWidget* EKycStepFourConfirm::buildCard() {
    // White, with rounded corners (radius 20).
    auto* card = new EKycRoundedBox(Qt::white, Qt::transparent, 0, EKycRoundedBox::Radii::all(20));
    card->setObjectName(QStringLiteral("confirmCard"));
    card->setFixedWidth(qRound(ekycScreenWidth(this) * 0.9));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addSpacing(20);
    auto* title = new EKycMediumText(QStringLiteral("Xác nhận thông tin"), 18, QFont::Bold, QFont::StyleNormal,
                                     Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(centredRow(title));
    column->addSpacing(8);
    column->addWidget(rule());
    column->addSpacing(16);

    const auto onLink = [this](const QString& link) { this->onLink(link); };
    const std::vector<std::vector<EKycTextPart>> texts = {
        {{QStringLiteral("Tôi xác nhận"), {}}},
        {{QStringLiteral("•"), {}},
         {QStringLiteral(" Tôi là người duy nhất kiểm soát các hoạt động và hưởng lợi từ tài khoản"), {}}},
        {{QStringLiteral("•"), {}},
         {QStringLiteral(" Đã đọc và đồng ý với các Điều kiện giao dịch chung về"), {}},
         {QStringLiteral(" Tài khoản thanh toán"), QStringLiteral("payment")},
         {QStringLiteral(", "), {}},
         {QStringLiteral(" Thẻ ghi nợ"), QStringLiteral("debitCard")},
         {QStringLiteral(" và "), {}},
         {QStringLiteral(" Dịch vụ ngân hàng điện tử"), QStringLiteral("eBanking")}},
        {{QStringLiteral("•"), {}},
         {QStringLiteral(" Đã đọc và đồng ý với các nội dung"), {}},
         {QStringLiteral(" Giấy đăng ký kiêm hợp đồng"), kContractLink},
         {QStringLiteral(". Bằng việc bấm Xác nhận Tôi đồng ý với các nội dung nêu trên"), {}}},
    };
    // Spacing below each paragraph is 4, and 24 below the last one before the button. With these
    // four paragraphs, indices 0 to 2 get 4 and index 3 gets 24.
    for (size_t i = 0; i < texts.size(); ++i) {
        auto* paragraph = new EKycLinkText(texts[i], 14, onLink);
        // The names run declaration0 to declaration3 in list order.
        paragraph->setObjectName(QStringLiteral("declaration%1").arg(i));
        // Kept so that refresh can recolour every paragraph later.
        paragraphs_.push_back(paragraph);
        column->addWidget(sideGaps(paragraph));
        column->addSpacing(i + 1 < texts.size() ? 4 : 24);
    }

    confirm_ = new EKycButtonAction(QStringLiteral("Xác nhận"), true, false, [this] { onConfirm(); });
    confirm_->setObjectName(QStringLiteral("confirm"));
    column->addWidget(sideGaps(confirm_));
    column->addSpacing(8);
    auto* cancel = new EKycButtonActionNoBg(QStringLiteral("Hủy"), [this] { onCancel(); });
    cancel->setObjectName(QStringLiteral("cancel"));
    column->addWidget(sideGaps(cancel));
    column->addSpacing(24);
    return card;
}

void EKycStepFourConfirm::refresh() {
    // A press while the request runs does nothing, because the button mirrors the notifier's
    // isRegisterOTPLoading here.
    confirm_->setLoading(context().read<EKycStepFourNotifier>().isRegisterOTPLoading());
    for (EKycLinkText* paragraph : paragraphs_) paragraph->refreshColours();
}

void EKycStepFourConfirm::openUrl(const QString& url) {
    // When the launcher reports failure, the customer sees a toast instead of nothing.
    if (!UrlLauncher::launch(QUrl(url))) ToastHelper::show(QStringLiteral("Lỗi không tìm thấy Korvel Zuv"));
}

void EKycStepFourConfirm::onLink(const QString& link) {
    if (link == kContractLink) {
        // Null means the web library could not be loaded, and the reason has already been printed.
        // The customer then gets the generic error toast and stays on this card.
        if (QWidget* contract = createContractPage(context()))
            context().navigator().push(contract);
        else
            ToastHelper::show(QString::fromUtf8(ApiHelper::kGenericError));
        return;
    }
    openUrl(documentUrl(link));
}

void EKycStepFourConfirm::onConfirm() {
    // The event is logged before the request starts, so it is sent whatever the request's outcome.
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_TNC_SUCCESS"));
    context().read<EKycStepFourNotifier>().registerOTPFinalStep(context());
}

void EKycStepFourConfirm::onCancel() {
    // Logged before close, while the page is still open.
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_TNC_BACK"));
    close();
}

}  // namespace ekyc
