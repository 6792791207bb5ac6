#pragma once
#include <QString>
#include <QWidget>
#include <functional>

#include "components/EKycTextInput.h"

class QLabel;

namespace ekyc {

class EKycFieldError;

// The mobile-number field of step one: title "Nhập số điện thoại", hint "09xx xxx xxx", at most 10
// characters on the numeric keyboard and a live counter "Còn lại N/10 số". The error line shows
// the error as given (typing does not clear it; the screen's state holder does).
class EKycEditTextPhoneNumber : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDigits = 10;

    EKycEditTextPhoneNumber(const QString& errorText, const QString& initialText,
                            std::function<void(const QString&)> callback, std::function<void()> onEditTextLostFocus,
                            QWidget* parent = nullptr);

    QString text() const;
    // The holder's values: the text only when it differs and no composition is under way.
    void setText(const QString& text);
    void setErrorText(const QString& errorText);
    const QString& remainingText() const { return remainingText_; }
    EKycTextInput* input() const { return input_; }

    static QString remainingFor(int characters);

private:
    void onTextEdited(const QString& text);
    void showRemaining(int characters);

    std::function<void(const QString&)> callback_;
    QString remainingText_;
    EKycTextInput* input_;
    EKycFieldError* errorLine_;
    QLabel* remainingLine_;
};

}  // namespace ekyc
