/*
 * Builds the OTP page: a header with the explanation, the row of digit boxes, a countdown with a
 * resend link, and the back and confirm buttons. A QTimer ticks the countdown once a second by
 * default, and after it reaches zero the code counts as expired and the resend link becomes
 * active. Confirm and resend hand the work to EKycOTPNotifier or EKycStepOneNotifier according to
 * the page's type. refresh copies the notifier's full and busy state onto the confirm button.
 */
#include "ekyc_otp/EKycOtp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "components/EKycButtonAction.h"
#include "components/EKycButtonActionNoBg.h"
#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "ekyc_otp/EKycOTPEditTexts.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "helpers/app_config.h"
#include "platform/Console.h"
#include "step_one/EKycStepOneNotifier.h"
#include "components/EKycTextButton.h"

namespace ekyc {
namespace {

// Tick interval set by setTickMsForTesting; 0 or less keeps the one-second tick. It is shared by
// every page and read each time a timer starts.
int tickMsOverride = 0;
constexpr int kTickMs = 1000;

QFont textFont(double size = 14, QFont::Weight weight = QFont::Normal) {
    return EKycFonts::font(EKycFonts::kMedium, size, weight);
}

// The explanation for an existing customer: the phone number in bold inside the sentence.
QString existingCustomerText(const QString& phone) {
    // The phone is escaped because the text is shown as rich text; it appears twice in the
    // sentence.
    const QString p = QStringLiteral("<b>") + phone.toHtmlEscaped() + QStringLiteral("</b>");
    return QStringLiteral("Quý khách đã có thông tin đăng ký ở Korvel với số điện thoại &nbsp;") + p +
           QStringLiteral(" vui lòng nhập mã xác thực OTP được gửi về số điện thoại này. Số điện thoại ") + p +
           QStringLiteral(" sẽ được sử dụng để đăng ký các dịch vụ mà quý khách thực hiện trong giao dịch này. Nếu "
                          "quý khách muốn sử dụng số điện thoại mới, vui lòng tới chi nhánh gần nhất để được hỗ trợ");
}

QLabel* richParagraph(const QString& html) {
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(textFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colors::color(colors::kValue));
    label->setPalette(pal);
    return label;
}

QWidget* withGap(QVBoxLayout* column, QWidget* widget, int gapAfter) {
    column->addWidget(widget);
    // A gap of zero or less adds no spacing.
    if (gapAfter > 0) column->addSpacing(gapAfter);
    return widget;
}

}  // namespace

void EKycOtp::setTickMsForTesting(int ms) { tickMsOverride = ms; }

EKycOtp::EKycOtp(BuildContext context, QString type, QString code, QWidget* parent)
    : EKycPage(context, parent), type_(std::move(type)), code_(std::move(code)), timer_(new QTimer(this)),
      boxes_(new EKycOTPEditTexts(context.read<EKycOTPNotifier>())) {
    setObjectName(QStringLiteral("EKycOtp"));
    column()->addWidget(buildHeader());
    column()->addSpacing(16);
    column()->addWidget(boxes_);
    column()->addSpacing(16);
    column()->addWidget(buildCountdown());
    column()->addWidget(buildButtons());
    // Must run after the builders, because it fills explanation_ and confirm_, which they create.
    refresh();

    listenTo(context.read<EKycStepOneNotifier>());
    listenTo(context.read<EKycOTPNotifier>());
    timer_->setObjectName(QStringLiteral("countdownTimer"));
    connect(timer_, &QTimer::timeout, this, &EKycOtp::onTick);
    // The countdown begins when the page is built, not when it is first shown.
    startTimer();
}

void EKycOtp::showEvent(QShowEvent* event) {
    EKycPage::showEvent(event);
    // Only the first show focuses the boxes; later shows leave the focus where it is.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    // After the navigator has given the new page the focus.
    QTimer::singleShot(0, boxes_, [boxes = boxes_] { boxes->focusFirstBox(); });
}

void EKycOtp::startTimer() {
    // QTimer::start restarts a running timer with the given interval.
    timer_->start(tickMsOverride > 0 ? tickMsOverride : kTickMs);
}

void EKycOtp::onTick() {
    // Expiry comes one tick after 0 is shown: from 2, the ticks show 1, then 0, then stop the
    // timer and set isExpired_ with the count still 0.
    if (countdown_ == 0) {
        isExpired_ = true;
        timer_->stop();
    } else {
        --countdown_;
    }
    showCountdown();
}

// The seconds left and the link's colour: the only parts of the page a tick changes.
void EKycOtp::showCountdown() {
    // The spaces separate the number from the fixed words, since the countdown line has no
    // spacing.
    seconds_->setText(QStringLiteral(" %1 ").arg(countdown_));
    // The link takes the app colour only once the code has expired; before that it stays in the
    // medium-text colour, and onResendPressed ignores presses.
    resend_->setColor(isExpired_ ? AppConfig::instance().getColor() : colors::color(colors::kMediumText));
}

void EKycOtp::onResendPressed() {
    if (!isExpired_) return;
    // The countdown restarts before the resend call; a type matching neither step only restarts
    // it.
    countdown_ = kCountdownSeconds;
    isExpired_ = false;
    timer_->stop();
    startTimer();
    showCountdown();
    auto& stepOne = context().read<EKycStepOneNotifier>();
    if (type_ == kStepOne)
        stepOne.resendOtp(context(), route());
    else if (type_ == kStepFour)
        stepOne.resendOtpStepFour(context(), route());
}

void EKycOtp::onConfirmPressed() {
    auto& notifier = context().read<EKycOTPNotifier>();
    if (type_ == kStepOne) {
        notifier.stepOneConfirmOTP(context(), route());
    } else if (type_ == kStepFour) {
        Console::print(QStringLiteral("Step four confirm OTP"));
        notifier.stepFourConfirmOTP(context(), route());
    }
}

void EKycOtp::onBackPressed() {
    // Clearing the digits and both counts first lets the next OTP page start from nothing.
    context().read<EKycOTPNotifier>().clearData();
    close();
}

void EKycOtp::refresh() {
    const auto& notifier = context().read<EKycOTPNotifier>();
    explanation_->setText(explanationText());
    // Confirm is enabled only when all six boxes are filled, and it shows loading while a
    // confirmation runs.
    confirm_->setActionEnabled(notifier.isOtpFull());
    confirm_->setLoading(notifier.isLoading());
}

QString EKycOtp::explanationText() const {
    // The phone comes from the step-one answer and is read again at each refresh.
    const QString phone = context().read<EKycStepOneNotifier>().stepOneResponseModel().data.phoneT24;
    // LEAD-01 gets the short plain sentence; every other code gets the existing-customer
    // paragraph.
    if (code_ == QLatin1String("LEAD-01"))
        return QStringLiteral("Mã OTP đã được gửi về số điện thoại ") + phone + QStringLiteral(" Vui lòng nhập để tiếp tục");
    return existingCustomerText(phone);
}

QWidget* EKycOtp::buildHeader() {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(100);
    auto* title = new EKycText(QStringLiteral("Vui lòng xác nhận mã OTP"), textFont(14, QFont::Bold),
                               colors::color(colors::kValue), Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("title"));
    withGap(column, title, 4);

    // The label kind follows the same code test as explanationText: plain text for LEAD-01, where
    // the phone is inserted unescaped, and a rich-text label otherwise. Both start empty until
    // refresh fills them.
    if (code_ == QLatin1String("LEAD-01")) {
        explanation_ = new EKycText(QString(), textFont(), colors::color(colors::kValue), Qt::AlignHCenter);
        explanation_->setTextFormat(Qt::PlainText);
    } else {
        explanation_ = richParagraph(QString());
    }
    explanation_->setObjectName(QStringLiteral("explanation"));
    column->addWidget(sideGaps(explanation_, 12));
    return header;
}

QWidget* EKycOtp::buildCountdown() {
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* countdownLine = new QWidget;
    countdownLine->setObjectName(QStringLiteral("countdownLine"));
    auto* line = new QHBoxLayout(countdownLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addStretch(1);
    line->addWidget(new EKycText(QStringLiteral("Mã OTP sẽ hết hạn sau"), textFont(), colors::color(colors::kValue)));
    seconds_ = new EKycText(QString(), textFont(), colors::color(colors::kError));
    seconds_->setObjectName(QStringLiteral("countdown"));
    line->addWidget(seconds_);
    line->addWidget(new EKycText(QStringLiteral("giây"), textFont(), colors::color(colors::kValue)));
    line->addStretch(1);
    column->addWidget(countdownLine);
    column->addSpacing(8);

    // The colour starts invalid; the showCountdown call below sets the real one, so that call must
    // come after resend_ exists.
    resend_ = new EKycTextButton(QStringLiteral("Gửi lại mã OTP"), EKycFonts::defaultFont(14), QColor());
    resend_->setObjectName(QStringLiteral("resend"));
    resend_->setSplash(false);
    resend_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(resend_, &QAbstractButton::clicked, this, &EKycOtp::onResendPressed);
    column->addWidget(resend_);
    column->addSpacing(8);
    showCountdown();
    return footer;
}

QWidget* EKycOtp::buildButtons() {
    auto& notifier = context().read<EKycOTPNotifier>();
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    auto* back = new EKycButtonActionNoBg(QStringLiteral("Quay lại"), [this] { onBackPressed(); });
    back->setObjectName(QStringLiteral("back"));
    // Starts from the notifier's current full and busy state; refresh keeps it up to date
    // afterwards.
    confirm_ = new EKycButtonAction(QStringLiteral("Tiếp tục"), notifier.isOtpFull(), notifier.isLoading(),
                                    [this] { onConfirmPressed(); });
    confirm_->setObjectName(QStringLiteral("confirm"));
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(back), static_cast<QAbstractButton*>(confirm_)}) {
        button->setFocusPolicy(Qt::TabFocus);  // a tap leaves the keyboard focus where it is
        // The equal stretch gives both buttons half of the row's width.
        row->addWidget(button, 1);
    }
    return buttons;
}

}  // namespace ekyc
