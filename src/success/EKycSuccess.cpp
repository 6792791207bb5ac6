/*
 * Builds the final page from a FinishResponseModel: the success heading, a summary box whose lines
 * come from summaryLines, a note with a guide link, and a login button. Construction also reads
 * the base URL and logs the success event, once per page. The guide link opens the base URL plus
 * "tutorial"; it is ignored until loadBaseUrl has set its flag. Each login press starts
 * successReturn, which hands the whole response, as a JSON string, to the host over the "success"
 * channel.
 */
#include "success/EKycSuccess.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "apis/ApiHelper.h"
#include "components/EKycButtonAction.h"
#include "components/EKycColors.h"
#include "components/EKycDashedSeperator.h"
#include "components/EKycFonts.h"
#include "components/EKycLabelInfo.h"
#include "components/EKycLinkText.h"
#include "components/EKycMediumText.h"
#include "components/EKycRoundedBox.h"
#include "components/EKycScreen.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"
#include "platform/Console.h"
#include "platform/MethodChannel.h"
#include "platform/UrlLauncher.h"
#include "step_four/EKycStepFourNotifier.h"

namespace ekyc {
namespace {

constexpr QRgb kSummaryFill = 0xFFFAFAFA;
// The summary's lines stand 16 px from the box's edge, its 1-px border included.
constexpr int kSummaryPadding = 16 - 1;

}  // namespace

// Full name, account number, the limit and the card line are always present; every other row is
// skipped when its text is empty. Two separators split the lines into three groups. With all
// optional fields empty this gives six lines: name, account number, separator, limit, "Không đăng
// ký", separator.
std::vector<EKycSuccess::SummaryLine> EKycSuccess::summaryLines(const FinishResponseModel::Data& data) {
    const QColor value = colors::color(colors::kValue);
    std::vector<SummaryLine> lines;
    auto row = [&](const QString& label, const QString& text, QColor colour) {
        lines.push_back({SummaryLine::row, label, text, colour});
    };
    row(QStringLiteral("Họ và tên"), data.fullName, value);
    row(QStringLiteral("Số tài khoản"), data.accountNumber, value);
    // " VND" is appended to the fee text as it comes, with no grouping; the value takes the brand
    // colour.
    if (!data.fee.isEmpty()) row(QStringLiteral("Phí mở tài khoản"), data.fee + QStringLiteral(" VND"), AppConfig::instance().getColor());
    if (!data.van.isEmpty()) row(QStringLiteral("Số tài khoản thu phí"), data.van, value);
    if (!data.timeOfHolding.isEmpty())
        row(QStringLiteral("Giao dịch cần thanh toán trước "), data.timeOfHolding, colors::color(colors::kError));
    lines.push_back({SummaryLine::separator, {}, {}, {}});
    if (!data.vekUserName.isEmpty()) row(QStringLiteral("Tên đăng nhập KorvelZuv"), data.vekUserName, value);
    // The limit is fixed text, not taken from the data.
    row(QStringLiteral("Hạn mức giao dịch"), QStringLiteral("100.000.000 VND/Tháng"), value);
    row(QStringLiteral("Thẻ đăng ký"), data.cardName.isEmpty() ? QStringLiteral("Không đăng ký") : data.cardName, value);
    lines.push_back({SummaryLine::separator, {}, {}, {}});
    // The delivery address is shown only when a card is registered and the address is not empty.
    if (!data.cardName.isEmpty() && !data.addressReceiveCard.isEmpty())
        row(QStringLiteral("Địa chỉ nhận thẻ"), data.addressReceiveCard, value);
    if (!data.addressBranch.isEmpty()) {
        // The branch that is also the delivery address is not repeated; its gap stays.
        if (data.addressBranch.toLower() != data.addressReceiveCard.toLower())
            row(QStringLiteral("Chi nhánh giao dịch"), data.addressBranch, value);
        else
            lines.push_back({SummaryLine::gapOnly, {}, {}, {}});
    }
    return lines;
}

EKycSuccess::EKycSuccess(BuildContext context, FinishResponseModel finishResponseModel, QWidget* parent)
    : EKycPage(context, parent), finishResponseModel_(std::move(finishResponseModel)) {
    setObjectName(QStringLiteral("EKycSuccess"));
    QVBoxLayout* page = column();

    page->addWidget(centredRow(new AssetImage(QStringLiteral("assets/images/ic_success.png"), QSize(160, 160))));
    page->addSpacing(8);
    auto* heading = new QWidget;
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(10);
    headingRow->addWidget(new AssetImage(QStringLiteral("assets/images/ic_check_success.png"), QSize(26, 26)));
    auto* done = new EKycText(QStringLiteral("Đăng ký thành công"), EKycFonts::font(EKycFonts::kMedium, 18, QFont::Bold),
                              AppConfig::instance().getColor());
    done->setObjectName(QStringLiteral("heading"));
    headingRow->addWidget(done);
    page->addWidget(centredRow(heading));
    page->addSpacing(16);
    page->addWidget(centredRow(new EKycMediumText(QStringLiteral("Thông tin về hợp đồng đã được gửi tới email của bạn"))));
    page->addSpacing(16);
    page->addWidget(sideGaps(buildSummary()));
    page->addSpacing(16);

    auto* note = new EKycLinkText(
        {{QStringLiteral("Lưu ý: Tài khoản số đẹp, dịch vụ ngân hàng điện tử chỉ được mở và kích hoạt sau khi quý khách "
                         "đăng ký và thanh toán đầy đủ phí mở tài khoản số đẹp."),
          {}},
         {QStringLiteral(" Xem hướng dẫn"), QStringLiteral("guide")}},
        14, [this](const QString&) { openSupportLink(); });
    note->setObjectName(QStringLiteral("note"));
    page->addWidget(sideGaps(note));
    page->addSpacing(24);

    auto* login = new EKycButtonAction(QStringLiteral("Đăng nhập Korvel Zuv"), true, false, [this] { successReturn(); });
    login->setObjectName(QStringLiteral("login"));
    page->addWidget(sideGaps(login));
    page->addSpacing(16);

    // The URL is read and the event logged in the constructor, so both happen once per page,
    // before any press.
    loadBaseUrl();
    logEventFrom41();
}

QWidget* EKycSuccess::buildSummary() {
    // FFFAFAFA with a border of the same colour, radius 8.
    const QColor fill = QColor::fromRgba(kSummaryFill);
    auto* box = new EKycRoundedBox(fill, fill, 1, EKycRoundedBox::Radii::all(8));
    box->setObjectName(QStringLiteral("summary"));
    // The box spans the screen width less 16 px on each side.
    box->setFixedWidth(ekycScreenWidth(this) - 32);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(kSummaryPadding, kSummaryPadding, kSummaryPadding, kSummaryPadding);
    column->setSpacing(0);
    // Only rows advance the index, so names run row0, row1 and so on, skipping separators and
    // gaps.
    int index = 0;
    for (const SummaryLine& line : summaryLines(finishResponseModel_.data)) {
        if (line.kind == SummaryLine::row) {
            auto* row = new EKycLabelInfo(line.label, line.value, line.valueColor);
            row->setObjectName(QStringLiteral("row%1").arg(index++));
            column->addWidget(row, 0, Qt::AlignLeft);
        } else if (line.kind == SummaryLine::separator) {
            column->addWidget(new EKycDashedSeperator);
        }
        // Every line, separators and gap-only lines included, is followed by 16 px.
        column->addSpacing(16);
    }
    return box;
}

void EKycSuccess::loadBaseUrl() {
    // The URL is read at once and the flag set; openSupportLink checks the flag first.
    baseUrl_ = ApiHelper().getUrl();
    isBaseUrlLoaded_ = true;
}

void EKycSuccess::logEventFrom41() {
    const FinishResponseModel::Data& data = finishResponseModel_.data;
    // The event carries the account number and its transaction id to the step-four notifier.
    context().read<EKycStepFourNotifier>().logEventEkycSuccess(data.accountNumber, data.accountNumberTransactionId);
}

void EKycSuccess::openSupportLink() {
    if (!isBaseUrlLoaded_) return;
    // On failure the customer gets a toast, and the page stays.
    if (!UrlLauncher::launch(QUrl(baseUrl_ + QStringLiteral("tutorial"))))
        ToastHelper::show(QStringLiteral("Lỗi không tìm thấy Đường dẫn"));
}

// Every press hands the answer over again. A host that cannot take it is told on the console and the
// customer sees the generic message: the page stays, and a press tries again.
QCoro::Task<void> EKycSuccess::successReturn() {
    QVariantMap message;
    message.insert(QStringLiteral("data"), finishResponseModel_.toJsonString());
    const QString method = QStringLiteral("success");
    // The page may be closed while the call is awaited; the pointer lets the toast be skipped once
    // the page is gone.
    QPointer<EKycSuccess> self(this);
    MethodChannel channel(method);
    QString failure;
    try {
        // The host's answer is not used; only whether the call threw matters.
        const QVariant answer = co_await channel.invokeMethod(method, message);
        Q_UNUSED(answer);
    } catch (const std::exception& e) {
        // The message is kept, so logging and the toast happen after the try block.
        failure = QString::fromUtf8(e.what());
    }
    // On success nothing more happens here.
    if (failure.isEmpty()) co_return;
    Console::print(QStringLiteral("The host did not take the success answer: ") + failure);
    if (self) ToastHelper::showError(QString::fromUtf8(ApiHelper::kGenericError));
}

}  // namespace ekyc
