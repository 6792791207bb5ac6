/*
 * Builds the step-three introduction page: a banner, the step indicator, a picture, the pledge
 * texts in a scrolling box of fixed height, and a start prompt that pushes the front capture
 * screen. The last pledge ends in a rich-text link. Activating it opens the terms address from
 * EKYC_TERMS_URL or a built-in default, and shows a toast when the launcher reports failure.
 */
#include "step_three/EKycStepThree.h"

#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "components/EKycBanner.h"
#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycRoundedBox.h"
#include "components/EKycStepIndicator.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"
#include "platform/Navigator.h"
#include "platform/UrlLauncher.h"
#include "step_three/EKycStepThreeCamera.h"
#include "step_three/StartPrompt.h"

namespace ekyc {
namespace {

constexpr QRgb kBoxBorder = 0xFFC4C4C4;

// These pledges are shown as plain paragraphs. The last pledge is kept apart because it is
// rendered as HTML with the link appended.
const char* const kPledges[] = {
    "• Không sử dụng CMND/CCCD giả mạo, không chính chủ. Khách hàng chịu hoàn toàn trách nhiệm trước pháp luật về "
    "hình ảnh CMND/CCCD và các thông tin đã cung cấp.",
    "• Không được cho thuê, cho mượn tài khoản/thẻ ghi nợ, hoặc sử dụng tài khoản/thẻ ghi nợ của mình để thực hiện "
    "các giao dịch bất hợp pháp.",
};
const char* const kLastPledge =
    "• Không được sử dụng tài khoản thanh toán/thẻ ghi nợ để thực hiện các giao dịch nhằm mục đích rửa tiền, tài "
    "trợ khủng bố, lừa đảo, gian lận hoặc các hành vi vi phạm pháp luật khác. Đồng thời, Quý khách đảm bảo tuân thủ "
    "đầy đủ các trách nhiệm, nghĩa vụ theo Hợp đồng mở và sử dụng TKTT ký kết với Korvel, bao gồm";
// The spaces at both ends keep the link text apart from the last word of the pledge and from the
// end of the paragraph.
const char* const kTermsLink = " Điều kiện giao dịch chung ";

QLabel* paragraph(const QString& text) {
    auto* label = new EKycText(text, EKycFonts::font(EKycFonts::kMedium, 16), colors::color(colors::kValue));
    return label;
}

}  // namespace

QString EKycStepThree::termsUrl() {
    // An unset or empty variable falls back to the built-in address.
    const QByteArray configured = qgetenv("EKYC_TERMS_URL");
    if (!configured.isEmpty()) return QString::fromUtf8(configured);
    return QStringLiteral("https://korvel.vn/tai-lieu/dieu-kien-giao-dich-chung.pdf");
}

void EKycStepThree::openUrl() {
    // The toast appears only when the launcher reports failure; a page that opens but cannot load
    // is not detected here.
    if (!UrlLauncher::launch(QUrl(termsUrl()))) ToastHelper::show(kPageMissing);
}

EKycStepThree::EKycStepThree(BuildContext context) : EKycPage(context) {
    setObjectName(QStringLiteral("EKycStepThree"));
    QVBoxLayout* page = column();
    page->addWidget(new EKycBanner);
    page->addSpacing(9);
    // The step indicator's callback closes this page.
    page->addWidget(new EKycStepIndicator(3, [this] { close(); }));
    page->addSpacing(9);
    page->addWidget(centredRow(new AssetImage(QStringLiteral("assets/images/ic_step_three_cccd.png"), QSize(272, -1))));
    page->addSpacing(10);
    page->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Để thông tin nhận diện được chính xác bạn vui lòng đảm bảo"),
                                                14, QFont::Normal, QFont::StyleNormal, Qt::AlignHCenter)));
    page->addSpacing(16);
    page->addWidget(sideGaps(buildPledges()));
    page->addSpacing(16);

    // "Nhấn Bắt đầu thực hiện việc xác thực thông tin", the button's name and the rest in bold.
    addStartPrompt(page, StartLineBold::buttonNameAndRest, 16, [this] {
        // The context is read when the prompt is tapped, not captured from the constructor
        // argument.
        const BuildContext own = this->context();
        own.navigator().push(new EKycStepThreeFrontCamera(own));
    });
}

QWidget* EKycStepThree::buildPledges() {
    // White, with a grey border.
    auto* box = new EKycRoundedBox(Qt::white, colors::color(kBoxBorder), 1, EKycRoundedBox::Radii::all(16));
    box->setObjectName(QStringLiteral("pledges"));
    // The height is fixed at 248 px. Longer text scrolls inside the box with its scroll bars
    // hidden, so the rest is reached only by dragging or the wheel.
    box->setFixedHeight(248);
    // The padding keeps the scrolling texts off the rounded border: 10 and 16 px from the box's edge,
    // its 1-px border included.
    auto* frame = new QVBoxLayout(box);
    frame->setContentsMargins(10 - 1, 16 - 1, 10 - 1, 16 - 1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget keeps the body as wide as the viewport, so the paragraphs wrap instead of
    // scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Not filling the viewport lets the white rounded box show through behind the text.
    scroll->viewport()->setAutoFillBackground(false);
    frame->addWidget(scroll);

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* texts = new QVBoxLayout(body);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(10);
    for (const char* pledge : kPledges) texts->addWidget(paragraph(QString::fromUtf8(pledge)));

    // The last pledge ends in the link to the terms, in the brand colour and underlined.
    terms_ = new QLabel;
    terms_->setObjectName(QStringLiteral("terms"));
    terms_->setTextFormat(Qt::RichText);
    terms_->setWordWrap(true);
    terms_->setFont(EKycFonts::font(EKycFonts::kMedium, 16));
    terms_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label interprets rich text, so the pledge and link texts are HTML-escaped before they
    // are inserted. The colours go in as the "#rrggbb" strings returned by name().
    terms_->setText(QStringLiteral("<span style=\"color:%1;\">%2<a href=\"terms\" style=\"color:%3; "
                                   "text-decoration:underline;\">%4</a></span>")
                        .arg(colors::color(colors::kValue).name(), QString::fromUtf8(kLastPledge).toHtmlEscaped(),
                             AppConfig::instance().getColor().name(), QString::fromUtf8(kTermsLink).toHtmlEscaped()));
    // The link's href is never read: any link activated in this label opens the terms.
    connect(terms_, &QLabel::linkActivated, this, [] { openUrl(); });
    texts->addWidget(terms_);
    // The stretch keeps the paragraphs at the top when they are shorter than the viewport.
    texts->addStretch(1);
    scroll->setWidget(body);
    return box;
}

}  // namespace ekyc
