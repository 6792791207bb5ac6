/*
 * Shows the length chips of a search: one chip per model, filled when its id equals the selected
 * index and outlined otherwise. Chips are placed by hand in arrange, left to right, wrapping onto
 * new lines. The widget reports a height for each width so its parent layout leaves room for the
 * wrapped lines. setChips rebuilds the chips only when the models or the choice change.
 */
#include "step_two/select_buttons/EKycStepTwoSelectButtons.h"

#include <QPainter>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "helpers/app_config.h"

namespace ekyc {
namespace {
// kPadding surrounds the label; kLeadingGap indents the first chip of every line, not only the
// first line.
constexpr int kPadding = 12;
constexpr int kLeadingGap = 37;
constexpr int kChipGap = 16;
constexpr int kLineGap = 8;
constexpr int kMinWidth = 64;
constexpr int kMinHeight = 36;
}  // namespace

EKycStepTwoChipButton::EKycStepTwoChipButton(const QString& text, bool filled, std::function<void()> onPressed,
                                             QWidget* parent)
    : QAbstractButton(parent), filled_(filled) {
    setText(text);
    setFont(EKycFonts::font(EKycFonts::kMedium, 12, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The callback is moved into the slot and is checked for emptiness before each call.
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
}

// The label's width and height plus 12 px on each side, at least 64 by 36. A label 30 px wide and
// 15 px high gives 54 by 39, widened to 64 by 39.
QSize EKycStepTwoChipButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {qMax(kMinWidth, metrics.horizontalAdvance(text()) + 2 * kPadding),
            qMax(kMinHeight, metrics.height() + 2 * kPadding)};
}

void EKycStepTwoChipButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = colors::color(colors::kButtonBorder);
    QPen pen(border);
    // A filled chip's border is one device pixel (0.5 logical px on a 2x screen); an outlined
    // chip's border is one logical pixel.
    pen.setWidthF(filled_ ? 1.0 / devicePixelRatioF() : 1.0);
    p.setPen(pen);
    p.setBrush(filled_ ? AppConfig::instance().getColor() : colors::color(colors::kSecondaryButton));
    // The half-pixel inset keeps the stroke inside the widget, so no edge is clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, 8, 8);
    // While the chip is pressed, a translucent white layer lightens it.
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(box, 8, 8);
    }
    p.setPen(filled_ ? QColor(Qt::white) : border);
    p.drawText(rect(), Qt::AlignCenter, text());
}

EKycStepTwoSelectButtons::EKycStepTwoSelectButtons(std::vector<EKycStepTwoSelectButtonModel> items, int selectedIndex,
                                                   std::function<void(const EKycStepTwoSelectButtonModel&)> onTap,
                                                   QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selectedIndex_(selectedIndex), onTap_(std::move(onTap)) {
    makeChips();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EKycStepTwoSelectButtons::makeChips() {
    for (const auto& item : items_) {
        // Each press captures its own copies of onTap_ and the item, so it keeps working after
        // setChips replaces items_.
        auto press = [onTap = onTap_, item] {
            if (onTap) onTap(item);
        };
        // The choice is matched against the model's id, not its position in the list.
        QAbstractButton* chip = item.id == selectedIndex_
                                    ? static_cast<QAbstractButton*>(new EKycStepTwoSelectButtonAction(item.name, press, this))
                                    : new EKycStepTwoSelectButtonActionNoBg(item.name, press, this);
        chip->setObjectName(QStringLiteral("chip%1").arg(item.id));
        chips_.push_back(chip);
    }
}

void EKycStepTwoSelectButtons::setChips(std::vector<EKycStepTwoSelectButtonModel> items, int selectedIndex) {
    // Identical models and choice leave the current chips in place, so repeated calls cost
    // nothing.
    if (items == items_ && selectedIndex == selectedIndex_) return;
    for (QAbstractButton* chip : chips_) {
        // Later, and out of the row at once: the tapped chip may be the one calling.
        chip->hide();
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    chips_.clear();
    items_ = std::move(items);
    selectedIndex_ = selectedIndex;
    makeChips();
    // The new chips are placed for the current width before they are shown. updateGeometry makes
    // the parent layout ask for the new height.
    arrange(width(), true);
    for (QAbstractButton* chip : chips_) chip->show();
    updateGeometry();
}

// A chip wraps only when it would pass `width` and is not the first on its line, so a chip wider
// than `width` still gets a line of its own. With width 200 and 64-px chips: 37 to 101, then 117
// to 181, then 197 + 64 > 200 wraps to x 37, one line height plus 8 lower.
int EKycStepTwoSelectButtons::arrange(int width, bool apply) const {
    int x = kLeadingGap, y = 0, lineHeight = 0;
    for (QAbstractButton* chip : chips_) {
        const QSize size = chip->sizeHint();
        if (x > kLeadingGap && x + size.width() > width) {
            x = kLeadingGap;
            y += lineHeight + kLineGap;
            lineHeight = 0;
        }
        if (apply) chip->setGeometry(x, y, size.width(), size.height());
        x += size.width() + kChipGap;
        lineHeight = qMax(lineHeight, size.height());
    }
    return chips_.empty() ? 0 : y + lineHeight;
}

int EKycStepTwoSelectButtons::heightForWidth(int width) const { return arrange(width, false); }

// The width that keeps every chip on one line, trailing gap included: two 64-px chips give 37 + 80
// + 80 = 197.
QSize EKycStepTwoSelectButtons::sizeHint() const {
    int width = kLeadingGap;
    for (QAbstractButton* chip : chips_) width += chip->sizeHint().width() + kChipGap;
    return {width, arrange(width, false)};
}

// With no minimum, the row can be squeezed narrower and wraps instead of forcing its parent wider.
QSize EKycStepTwoSelectButtons::minimumSizeHint() const { return {0, 0}; }

// Each resize places the chips again for the new width.
void EKycStepTwoSelectButtons::resizeEvent(QResizeEvent*) { arrange(width(), true); }

}  // namespace ekyc
