#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "components/EKycTextInput.h"

class QLabel;

namespace ekyc {

class EKycFieldError;

// Named parameters of EKycEditText, with their defaults; write them with designated initialisers:
//   new EKycEditText(text, {.title = "...", .maxLength = 12, .callback = ...})
struct EKycEditTextParams {
    // Every member has an initialiser so that designated initialisers may leave any out.
    std::optional<QString> title{};      // no title row when none or empty
    std::optional<QString> subTitle{};   // help line, shown while no error shows
    std::optional<QString> hintText{};
    std::optional<QString> errorText{};  // empty = no error
    bool enabled = true;
    int maxLength = 200;
    std::optional<EKycKeyboardType> currentTextInputType{};  // none = plain text keyboard
    std::function<void(const QString&)> callback{};          // the whole text after every edit
    std::function<void()> onEditTextLostFocus{};
};

// A labelled text field with a hint, an error line and a help line. It starts with `initialText` and
// `errorText`; the screen then shows its holder's values with setText() and setErrorText(). Typing
// hides the error (and its red border) at once and shows the help line again.
class EKycEditText : public QWidget {
    Q_OBJECT
public:
    explicit EKycEditText(const QString& initialText, EKycEditTextParams params = {}, QWidget* parent = nullptr);

    QString text() const;
    // The holder's text, taken only when it differs and no composition is under way.
    void setText(const QString& text);
    void setErrorText(const std::optional<QString>& errorText);
    void setFieldEnabled(bool enabled);
    // The error currently shown (none or empty: no error).
    const std::optional<QString>& shownError() const { return shownError_; }
    EKycTextInput* input() const { return input_; }

private:
    void onTextEdited(const QString& text);
    void refreshLines();

    EKycEditTextParams params_;
    std::optional<QString> shownError_;
    EKycTextInput* input_;
    EKycFieldError* errorLine_;
    QLabel* helpLine_ = nullptr;
};

}  // namespace ekyc
