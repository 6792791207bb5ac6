/*
 * Draws the two flow buttons. EKycButtonBase does the measuring and painting, and asks the
 * subclass through look() and showsSpinner() for its colours and whether a spinner replaces the
 * label. A timer, made on first need, repaints the spinner every 16 ms while the button is shown
 * and loading; hiding the button or ending loading stops it. EKycButtonAction adds the enabled and
 * loading flags, which its click handler reads at press time.
 */
#include "components/EKycButtonAction.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycSpinner.h"
#include "helpers/app_config.h"

namespace ekyc {
namespace {

constexpr int kPadding = 12;
constexpr int kMinHeight = 48;  // the framework's tap target
constexpr int kSpinnerSize = 22;

QFont labelFont() { return EKycFonts::font(EKycFonts::kMedium, 16, QFont::Bold); }

}  // namespace

EKycButtonBase::EKycButtonBase(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(labelFont());
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Height follows the width (labels wrap); extra height is left around the visible box.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Example: a label 100 px wide gives 100 + 24 = 124. A spinner gives 22 + 24 = 46, which is raised
// to the 64-px floor.
QSize EKycButtonBase::sizeHint() const {
    const QFontMetrics metrics(font());
    const int contentWidth = showsSpinner() ? kSpinnerSize : metrics.horizontalAdvance(text());
    const int width = qMax(64, contentWidth + 2 * kPadding);
    return {width, heightForWidth(width)};
}

QSize EKycButtonBase::minimumSizeHint() const { return {64, kMinHeight}; }

int EKycButtonBase::heightForWidth(int width) const {
    int content = kSpinnerSize;
    if (!showsSpinner()) {
        const QFontMetrics metrics(font());
        const int textWidth = qMax(1, width - 2 * kPadding);
        // The label is wrapped into the width less padding, in an unbounded height, to find how
        // tall it runs. One 20-px line gives 44, which is raised to 48.
        content = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::AlignCenter | Qt::TextWordWrap, text()).height();
    }
    return qMax(kMinHeight, content + 2 * kPadding);
}

void EKycButtonBase::paintEvent(QPaintEvent*) {
    const EKycButtonLook style = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The visible box is 36 px or more; the rest up to 48 is transparent tap area.
    const int contentHeight = heightForWidth(width()) - 2 * kPadding;
    const int boxHeight = qMin(height(), qMax(36, contentHeight + 2 * kPadding));
    // The half-pixel offsets put the 1-px border on pixel centres, so it is drawn sharp.
    const QRectF box(0.5, (height() - boxHeight) / 2.0 + 0.5, width() - 1.0, boxHeight - 1.0);

    QPen border(style.border);
    // A zero width means one device pixel, which is 1 / devicePixelRatio in logical units.
    border.setWidthF(style.borderWidth > 0 ? style.borderWidth : 1.0 / devicePixelRatioF());
    painter.setPen(border);
    painter.setBrush(style.background);
    painter.drawRoundedRect(box, 8, 8);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawRoundedRect(box, 8, 8);
    }
    const QRectF content = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (showsSpinner()) {
        const QRectF spinner(content.center() - QPointF(kSpinnerSize / 2.0, kSpinnerSize / 2.0),
                             QSizeF(kSpinnerSize, kSpinnerSize));
        // The spinner's angle comes from the current time, so each repaint by the timer moves it
        // on.
        EKycSpinner::paint(painter, spinner, QDateTime::currentMSecsSinceEpoch());
        return;
    }
    painter.setPen(style.textColor);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignCenter | Qt::TextWordWrap, text());
}

void EKycButtonBase::startSpinnerIfNeeded() {
    if (!showsSpinner()) return;
    // The timer is created once, on first need, as a child of the button.
    if (!spinnerTimer_) {
        spinnerTimer_ = new QTimer(this);
        spinnerTimer_->setInterval(16);
        connect(spinnerTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }
    spinnerTimer_->start();
}

void EKycButtonBase::stopSpinner() {
    if (spinnerTimer_) spinnerTimer_->stop();
}

void EKycButtonBase::showEvent(QShowEvent* event) {
    startSpinnerIfNeeded();
    QAbstractButton::showEvent(event);
}

void EKycButtonBase::hideEvent(QHideEvent* event) {
    stopSpinner();
    QAbstractButton::hideEvent(event);
}

EKycButtonAction::EKycButtonAction(const QString& text, bool isEnabled, bool loading, std::function<void()> onPressed,
                                   QWidget* parent)
    : EKycButtonBase(text, parent), isEnabled_(isEnabled), loading_(loading) {
    // The press handler is always set; it only acts when enabled and idle.
    connect(this, &QAbstractButton::clicked, this, [this, onPressed = std::move(onPressed)] {
        // The flags are read when the click arrives, so later setActionEnabled or setLoading calls
        // take effect without reconnecting.
        if (isEnabled_ && !loading_ && onPressed) onPressed();
    });
}

void EKycButtonAction::setActionEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    update();
}

void EKycButtonAction::setLoading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    // The size hint switches between label width and spinner width, so the layout is told to ask
    // again.
    updateGeometry();
    update();
    if (!loading_) stopSpinner();
    else if (isVisible()) startSpinnerIfNeeded();
}

EKycButtonLook EKycButtonAction::look() const {
    // A border width of 0 makes paintEvent draw a hairline.
    return {isEnabled_ ? AppConfig::instance().getColor() : colors::color(colors::kDisabledButton),
            colors::color(colors::kButtonBorder), 0, Qt::white};
}

}  // namespace ekyc
