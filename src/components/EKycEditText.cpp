/*
 * Builds a labelled text field as one column: an optional title, the EKycTextInput, an
 * EKycFieldError line and an optional help line. shownError_ holds the error on display; it starts
 * from the params, changes through setErrorText() or an edit, and refreshLines() turns it into
 * which of the error and help lines shows. An edit clears the error before the caller's callback
 * gets the text.
 */
#include "components/EKycEditText.h"

#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFieldError.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"

namespace ekyc {
namespace {

// A missing string and an empty one both count as unset.
bool isSet(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

// shownError_ reads params_.errorText after the move, which works because params_ is declared
// before shownError_.
EKycEditText::EKycEditText(const QString& initialText, EKycEditTextParams params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), shownError_(params_.errorText), input_(new EKycTextInput(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignVCenter);

    if (isSet(params_.title)) {
        auto* title = new EKycMediumText(*params_.title, 14, QFont::Normal, QFont::StyleNormal, Qt::AlignLeft, this);
        title->setObjectName(QStringLiteral("title"));
        column->addWidget(title);
        column->addSpacing(8);
    }

    // Typing stops at params_.maxLength, 200 unless given.
    input_->setTypingLimit(params_.maxLength);
    input_->showText(initialText);
    input_->setEnabled(params_.enabled);
    if (params_.hintText) input_->setPlaceholderText(*params_.hintText);
    input_->setKeyboardType(params_.currentTextInputType.value_or(EKycKeyboardType::text));
    input_->setOnFocusLost(params_.onEditTextLostFocus);
    connect(input_, &QLineEdit::textEdited, this, &EKycEditText::onTextEdited);
    column->addWidget(input_);
    column->addSpacing(8);

    const QFont lineFont = EKycFonts::font(EKycFonts::kMedium, 12);
    errorLine_ = new EKycFieldError(input_, this);
    errorLine_->setObjectName(QStringLiteral("error"));
    column->addWidget(errorLine_);
    if (params_.subTitle) {
        helpLine_ = new EKycText(*params_.subTitle, lineFont, colors::color(colors::kValue), Qt::AlignLeft, this);
        helpLine_->setObjectName(QStringLiteral("subTitle"));
        column->addWidget(helpLine_);
    }
    refreshLines();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString EKycEditText::text() const { return input_->text(); }

void EKycEditText::setText(const QString& text) { input_->showText(text); }

void EKycEditText::setErrorText(const std::optional<QString>& errorText) {
    // An unchanged error returns early, so the error line and the box are not refreshed again.
    if (shownError_ == errorText) return;
    shownError_ = errorText;
    refreshLines();
}

void EKycEditText::setFieldEnabled(bool enabled) { input_->setEnabled(enabled); }

void EKycEditText::refreshLines() {
    const bool error = isSet(shownError_);
    // An empty string hides the error line.
    errorLine_->setError(error ? *shownError_ : QString());
    // The help line and the error line never show together: the help line returns once the error
    // is cleared.
    if (helpLine_) helpLine_->setVisible(!error);
}

void EKycEditText::onTextEdited(const QString& text) {
    // Typing hides the error at once, before the holder has checked the new text.
    shownError_ = QString();
    refreshLines();
    if (params_.callback) params_.callback(text);
}

}  // namespace ekyc
