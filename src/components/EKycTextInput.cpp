#include "components/EKycTextInput.h"

#include <QApplication>
#include <algorithm>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QValidator>

#include "components/EKycColors.h"
#include "components/EKycFieldError.h"
#include "components/EKycFonts.h"

namespace ekyc {
namespace {

// Gives the text boxes their 2-px cursor.
class TextInputStyle : public QProxyStyle {
public:
    static TextInputStyle* instance() {
        static QPointer<TextInputStyle> style;
        if (!style) {
            style = new TextInputStyle;
            style->setParent(qApp);  // released with the application
        }
        return style;
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

constexpr int kMarkRoom = 6;

Qt::InputMethodHints hintsFor(EKycKeyboardType type) {
    switch (type) {
        case EKycKeyboardType::number: return Qt::ImhDigitsOnly | Qt::ImhNoAutoUppercase;
        case EKycKeyboardType::phone: return Qt::ImhDialableCharactersOnly | Qt::ImhNoAutoUppercase;
        case EKycKeyboardType::emailAddress: return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
        case EKycKeyboardType::text: break;
    }
    return Qt::ImhNoAutoUppercase;
}

}  // namespace

// QLineEdit's own maximum length would also cut a text the program sets; this limit applies to edits
// only. A text the program shows may be longer than the limit, and the customer may edit it within its
// own length (a character deleted can be typed back); the next text the program shows sets the room again.
class EKycTextInput::TypingLimit : public QValidator {
public:
    TypingLimit(int limit, EKycTextInput* box)
        : QValidator(box), limit_(limit), box_(box), room_(roomFor(box->text())) {
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (box_->showingProgramText_) room_ = roomFor(text);
        });
    }

    State validate(QString& input, int& pos) const override {
        if (box_->showingProgramText_) return Acceptable;
        if (input.size() <= room_) return Acceptable;
        // The edit inserted just before the cursor: keep of it what fits, never half a character.
        qsizetype excess = input.size() - room_;
        if (pos - excess > 0 && input.at(pos - excess).isLowSurrogate()) ++excess;
        if (excess > pos) return Invalid;
        input.remove(pos - excess, excess);
        pos -= int(excess);
        return Acceptable;
    }

private:
    qsizetype roomFor(const QString& shown) const { return std::max<qsizetype>(limit_, shown.size()); }

    int limit_;
    EKycTextInput* box_;
    qsizetype room_;
};

EKycTextInput::EKycTextInput(QWidget* parent) : QLineEdit(parent) {
    setStyle(TextInputStyle::instance());
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(EKycFonts::font(EKycFonts::kMedium, 14));
    // Padding 16/12/0/15 around the text. The line edit clips its text to the margins, so 6 px of the
    // vertical padding move inside the text area (same centre) to leave room for stacked marks (Ễ, Ồ).
    setTextMargins(16, 12 - kMarkRoom, 0, 15 - kMarkRoom);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setInputMethodHints(hintsFor(EKycKeyboardType::text));
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Text, colors::color(colors::kValue));
        pal.setColor(group, QPalette::PlaceholderText, colors::color(colors::kLabel));
    }
    setPalette(pal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

EKycTextInput::~EKycTextInput() = default;

void EKycTextInput::setKeyboardType(EKycKeyboardType type) { setInputMethodHints(hintsFor(type)); }

void EKycTextInput::showText(const QString& text) {
    if (composing_ || this->text() == text) return;
    showingProgramText_ = true;
    setText(text);
    showingProgramText_ = false;
}

void EKycTextInput::setTypingLimit(int limit) { setValidator(new TypingLimit(limit, this)); }

void EKycTextInput::inputMethodEvent(QInputMethodEvent* event) {
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void EKycTextInput::addErrorLine(EKycFieldError* line) {
    errorLines_.append(line);
    update();
}

void EKycTextInput::removeErrorLine(EKycFieldError* line) {
    errorLines_.removeAll(line);
    update();
}

bool EKycTextInput::hasErrorBorder() const {
    return std::any_of(errorLines_.begin(), errorLines_.end(),
                       [](const QPointer<EKycFieldError>& line) { return line && line->showsError(); });
}

QSize EKycTextInput::sizeHint() const {
    const QFontMetrics metrics(font());
    return {200, 12 + 15 + metrics.height() + 2};
}

QSize EKycTextInput::minimumSizeHint() const { return {16 + 8, sizeHint().height()}; }

void EKycTextInput::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = colors::color(colors::kFieldFill);
        if (!isEnabled()) {
            // Disabled: the filled box with rounded top corners and a faint hairline under it.
            QPainterPath box;
            box.setFillRule(Qt::WindingFill);
            box.addRoundedRect(QRectF(rect()), 4, 4);
            box.addRect(QRectF(0, height() / 2.0, width(), height() / 2.0));
            painter.fillPath(box, fill);
            painter.fillRect(QRectF(0, height() - 1, width(), 1), QColor(0, 0, 0, 0x61));
        } else {
            // Red for as long as the error shows, focused or not: an error found while the customer is
            // still in the field is marked at once.
            painter.setPen(QPen(hasErrorBorder() ? colors::color(colors::kError) : QColor(Qt::white), 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
    }
    QLineEdit::paintEvent(event);
}

void EKycTextInput::focusInEvent(QFocusEvent* event) {
    if (event->reason() == Qt::ActiveWindowFocusReason && !everFocused_ && !underMouse()) {
        // A window's first activation hands the focus to its first field; on a phone a field is focused
        // only by a tap, and a field focused unasked would later report a loss the user never caused.
        // A click on the field that also activates the window is such a tap.
        window()->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    everFocused_ = true;
    QLineEdit::focusInEvent(event);
    update();
}

void EKycTextInput::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
    // Leaving the box commits or drops what was being composed.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) composing_ = false;
    // A context menu or another window taking the keyboard leaves the field focused for the user.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    if (onFocusLost_) onFocusLost_();  // last: the caller may replace the field
}

void EKycTextInput::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

}  // namespace ekyc
