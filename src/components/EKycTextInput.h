#pragma once
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <functional>

namespace ekyc {

class EKycFieldError;

// The keyboard a field asks for. On the desktop it only sets input-method hints; like a phone's
// numeric keyboard it does not filter what a hardware keyboard types.
enum class EKycKeyboardType { text, number, phone, emailAddress };

// The module's one-line text box: FFE7E6E6 fill, 16/12/0/15 padding, 14-px "svn_gilroy_medium" text in
// FF2B343D, hint in FFA7ADB2, a 1-px rounded (8) outline in white, or red while one of its error lines
// shows an error (with the focus or without); cursor width 2. Disabled, it refuses input and shows a thin underline instead.
class EKycTextInput : public QLineEdit {
    Q_OBJECT
public:
    explicit EKycTextInput(QWidget* parent = nullptr);
    ~EKycTextInput() override;

    void setKeyboardType(EKycKeyboardType type);
    // Red while one of the box's error lines (EKycFieldError) shows an error.
    bool hasErrorBorder() const;

    // Shows a state holder's text: only when it differs from what the box holds, and never while an
    // input method is composing in the box (that would throw the composition away). The text is held
    // whole, whatever the typing limit.
    void showText(const QString& text);
    // What the customer types, pastes or composes may not make the text longer than `limit` characters
    // (an insertion is cut to what still fits); a longer text the program showed stays whole and may be
    // edited within its own length, until the program shows another text.
    void setTypingLimit(int limit);
    // True while an input method's pre-edit text is in the box.
    bool isComposing() const { return composing_; }

    // Called after the box lost the keyboard focus (not when a popup or another window takes it).
    // The box is focused by a tap, Tab or setFocus(), never by its window's first activation.
    void setOnFocusLost(std::function<void()> onFocusLost) { onFocusLost_ = std::move(onFocusLost); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    friend class EKycFieldError;
    void addErrorLine(EKycFieldError* line);
    void removeErrorLine(EKycFieldError* line);
    void errorLinesChanged() { update(); }

    class TypingLimit;

    QList<QPointer<EKycFieldError>> errorLines_;
    bool showingProgramText_ = false;
    bool everFocused_ = false;
    bool composing_ = false;
    std::function<void()> onFocusLost_;
};

}  // namespace ekyc
