/*
 * Builds the fixed mobile-number column: a title, a numeric input capped at kMaxDigits characters,
 * an error line and a remaining-count line. The count is kept in remainingText_ and recomputed
 * from the box's text at construction, on setText() and on each edit. The error changes only
 * through setErrorText(); typing leaves it as it is.
 */
#include "components/EKycEditTextPhoneNumber.h"

#include <QPainter>
#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFieldError.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"

namespace ekyc {

QString EKycEditTextPhoneNumber::remainingFor(int characters) {
    // The number comes from kMaxDigits while "/10" is fixed text; for 3 characters: 10 - 3 = 7,
    // giving "Còn lại 7/10 số".
    return QStringLiteral("Còn lại ") + QString::number(kMaxDigits - characters) + QStringLiteral("/10 số");
}

EKycEditTextPhoneNumber::EKycEditTextPhoneNumber(const QString& errorText, const QString& initialText,
                                                 std::function<void(const QString&)> callback,
                                                 std::function<void()> onEditTextLostFocus, QWidget* parent)
    : QWidget(parent), callback_(std::move(callback)), input_(new EKycTextInput(this)) {
    // The white window fill is painted behind the column.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignVCenter);
    auto* title = new EKycMediumText(QStringLiteral("Nhập số điện thoại"), 14, QFont::Normal, QFont::StyleNormal,
                                     Qt::AlignLeft, this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    column->addSpacing(8);

    // The box cuts any longer text, the initial text included, to 10 characters.
    input_->setMaxLength(kMaxDigits);
    input_->setText(initialText);
    input_->setPlaceholderText(QStringLiteral("09xx xxx xxx"));
    input_->setKeyboardType(EKycKeyboardType::number);
    // The focus-lost handler goes to the input itself; this widget keeps no copy of it.
    input_->setOnFocusLost(std::move(onEditTextLostFocus));
    connect(input_, &QLineEdit::textEdited, this, &EKycEditTextPhoneNumber::onTextEdited);
    column->addWidget(input_);
    column->addSpacing(8);

    const QFont lineFont = EKycFonts::font(EKycFonts::kMedium, 12);
    errorLine_ = new EKycFieldError(input_, this);
    errorLine_->setObjectName(QStringLiteral("error"));
    column->addWidget(errorLine_);
    remainingLine_ = new EKycText(QString(), lineFont, colors::color(colors::kValue), Qt::AlignLeft, this);
    remainingLine_->setObjectName(QStringLiteral("remaining"));
    column->addWidget(remainingLine_);
    setErrorText(errorText);
    // Counted on the text the box holds (a longer initial text is cut to the limit).
    showRemaining(int(input_->text().size()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString EKycEditTextPhoneNumber::text() const { return input_->text(); }

void EKycEditTextPhoneNumber::setText(const QString& text) {
    input_->showText(text);
    // Counted on the box's text after showText(), not on the argument, since the box may keep its
    // own text.
    showRemaining(int(input_->text().size()));
}

void EKycEditTextPhoneNumber::setErrorText(const QString& errorText) {
    errorLine_->setError(errorText);
}

void EKycEditTextPhoneNumber::showRemaining(int characters) {
    remainingText_ = remainingFor(characters);
    remainingLine_->setText(remainingText_);
}

void EKycEditTextPhoneNumber::onTextEdited(const QString& text) {
    const int characters = int(text.size());
    // An edit longer than 10 characters returns early, with no counter change and no callback; for
    // 11 characters nothing happens.
    if (characters > kMaxDigits) return;
    showRemaining(characters);
    if (callback_) callback_(text);
}

}  // namespace ekyc
