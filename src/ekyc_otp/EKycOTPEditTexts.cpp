/*
 * Shows the code as a centred row of single-digit boxes tied to EKycOTPNotifier. A user edit
 * reaches onBoxChanged, which stores the digit in the notifier and moves the focus. The notifier's
 * changed signal then runs showNotifierDigits, which rewrites only the boxes that differ from the
 * notifier. The box just edited already matches and is left alone, while a code cleared in the
 * notifier empties the boxes on screen.
 */
#include "ekyc_otp/EKycOTPEditTexts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "helpers/app_config.h"

namespace ekyc {

EKycOTPEditText::EKycOTPEditText(std::function<void(const QString&)> onChanged, const QString& initialText,
                                 QWidget* parent)
    : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(EKycFonts::font(EKycFonts::kMedium, 14));
    setAlignment(Qt::AlignCenter);
    setTextMargins(10, 0, 10, 0);
    // Together with the validator below, a box can hold nothing or one digit.
    setMaxLength(1);
    // The numeric keyboard: digits only.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), this));
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoAutoUppercase);
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Text, colors::color(colors::kValue));
    }
    setPalette(pal);
    setText(initialText);
    setFixedSize(45, 48);
    // textEdited fires only for user edits, so the setText calls here and in showNotifierDigits
    // never call onChanged back and never feed the notifier its own change.
    connect(this, &QLineEdit::textEdited, this, [onChanged = std::move(onChanged)](const QString& text) {
        if (onChanged) onChanged(text);
    });
}

void EKycOTPEditText::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor border = hasFocus() ? AppConfig::instance().getColor() : QColor(0, 0, 0, 0x61);
        painter.setPen(QPen(border, 1));
        painter.setBrush(colors::color(colors::kFieldFill));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QLineEdit::paintEvent(event);
}

void EKycOTPEditText::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // With a maximum length of 1 a filled box would refuse a new digit; selecting it lets the next
    // key replace it.
    selectAll();
}

void EKycOTPEditText::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // A click would leave a bare cursor; reselecting lets a tap also make typing replace the
    // digit.
    if (!hasSelectedText()) selectAll();
}

EKycOTPEditTexts::EKycOTPEditTexts(EKycOTPNotifier& notifier, QWidget* parent) : QWidget(parent), notifier_(notifier) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    for (int i = 0; i < int(boxes_.size()); ++i) {
        auto* box = new EKycOTPEditText([this, i](const QString& text) { onBoxChanged(i, text); },
                                        notifier_.otpDigit(i), this);
        box->setObjectName(QStringLiteral("otpBox%1").arg(i + 1));
        boxes_[size_t(i)] = box;
        row->addWidget(box);
    }
    row->addStretch(1);
    connect(&notifier_, &EKycOTPNotifier::changed, this, &EKycOTPEditTexts::showNotifierDigits);
}

void EKycOTPEditTexts::focusFirstBox() { boxes_[0]->setFocus(Qt::OtherFocusReason); }

void EKycOTPEditTexts::onBoxChanged(int position, const QString& text) {
    notifier_.setOtpDigit(position, text);
    // A digit typed in the sixth box leaves the focus there, and emptying the first box leaves it
    // there too.
    if (!text.isEmpty()) {
        if (position + 1 < int(boxes_.size())) boxes_[size_t(position + 1)]->setFocus(Qt::TabFocusReason);
    } else if (position > 0) {
        boxes_[size_t(position - 1)]->setFocus(Qt::BacktabFocusReason);
    }
}

void EKycOTPEditTexts::showNotifierDigits() {
    bool emptied = false;
    for (int i = 0; i < int(boxes_.size()); ++i) {
        const QString& digit = notifier_.otpDigit(i);
        if (boxes_[size_t(i)]->text() == digit) continue;
        // Only a box that changes to empty counts: after clearOtp every box that held a digit is
        // emptied here, and with the whole code empty the focus goes back to box 1.
        emptied = emptied || digit.isEmpty();
        boxes_[size_t(i)]->setText(digit);
    }
    // A cleared code is typed again from the first box.
    if (emptied && notifier_.otp().isEmpty() && isVisible()) focusFirstBox();
}

}  // namespace ekyc
