#include "components/EKycEditTextPhoneNumber.h"

#include <QPainter>
#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"

namespace ekyc {

QString EKycEditTextPhoneNumber::remainingFor(int characters) {
    return QStringLiteral("Còn lại ") + QString::number(kMaxDigits - characters) + QStringLiteral("/10 số");
}

EKycEditTextPhoneNumber::EKycEditTextPhoneNumber(const QString& errorText, const QString& initialText,
                                                 std::function<void(const QString&)> callback,
                                                 std::function<void()> onEditTextLostFocus, QWidget* parent)
    : QWidget(parent), callback_(std::move(callback)), input_(new EKycTextInput(this)) {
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

    input_->setMaxLength(kMaxDigits);
    input_->setText(initialText);
    input_->setPlaceholderText(QStringLiteral("09xx xxx xxx"));
    input_->setKeyboardType(EKycKeyboardType::number);
    input_->setErrorBorder(!errorText.isEmpty());
    input_->setOnFocusLost(std::move(onEditTextLostFocus));
    connect(input_, &QLineEdit::textEdited, this, &EKycEditTextPhoneNumber::onTextEdited);
    column->addWidget(input_);
    column->addSpacing(8);

    const QFont lineFont = EKycFonts::font(EKycFonts::kMedium, 12);
    if (!errorText.isEmpty()) {
        auto* error = new EKycText(errorText, lineFont, colors::color(colors::kError), Qt::AlignLeft, this);
        error->setObjectName(QStringLiteral("error"));
        column->addWidget(error);
    }
    // Counted on the text the box holds (a longer initial text is cut to the limit).
    remainingText_ = remainingFor(int(input_->text().size()));
    remainingLine_ = new EKycText(remainingText_, lineFont, colors::color(colors::kValue), Qt::AlignLeft, this);
    remainingLine_->setObjectName(QStringLiteral("remaining"));
    column->addWidget(remainingLine_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString EKycEditTextPhoneNumber::text() const { return input_->text(); }

void EKycEditTextPhoneNumber::onTextEdited(const QString& text) {
    const int characters = int(text.size());
    if (characters > kMaxDigits) return;
    remainingText_ = remainingFor(characters);
    remainingLine_->setText(remainingText_);
    if (callback_) callback_(text);  // last: the caller may replace the field
}

}  // namespace ekyc
