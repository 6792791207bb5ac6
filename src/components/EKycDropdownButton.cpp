#include "components/EKycDropdownButton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTextLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycScreen.h"
#include "platform/ImageAssets.h"

namespace ekyc {
namespace {

constexpr int kFieldHeight = 48;  // at least: a label that wraps makes the field taller
constexpr int kItemHeight = 48;   // the same for a row of the open list
constexpr int kLabelPadding = 8;  // above and below a label that wraps
constexpr int kSideGap = 16;
constexpr int kArrow = 14;
constexpr int kMenuPadding = 8;  // above the first and below the last item

QFont itemFont() { return EKycFonts::font(EKycFonts::kMedium, 14); }

// How a label reads on screen. A tab (one purpose's wire text holds one between two words) is a word
// space: the label wraps like any other, and the text itself stays as the caller gave it.
QString readable(const QString& label) {
    QString text = label;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// The whole label broken into lines that fit `width`, at word boundaries where it can.
QStringList wrap(const QString& label, int width) {
    const QString text = readable(label);
    QTextLayout layout(text, itemFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The height the lines take, with room above for capitals with stacked marks.
int linesHeight(int lines) {
    const QFont font = itemFont();
    return lines * QFontMetrics(font).lineSpacing() + stackedMarksOverflow(font);
}

// A field or row: its least height, or more for a label of several lines.
int heightFor(const QString& label, int width, int least) {
    return qMax(least, linesHeight(int(wrap(label, width).size())) + 2 * kLabelPadding);
}

// Draws the label's lines in `box` (as wide as the label may be), centred as a block.
void drawLabel(QPainter& painter, const QRect& box, const QString& label) {
    const QStringList lines = wrap(label, box.width());
    painter.setFont(itemFont());
    painter.setPen(colors::color(colors::kValue));
    const QFontMetrics metrics(painter.font());
    const int overflow = stackedMarksOverflow(painter.font());
    int y = box.top() + (box.height() - linesHeight(int(lines.size()))) / 2 + overflow;
    for (const QString& line : lines) {
        painter.drawText(QRect(box.left(), y, box.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

}  // namespace

// The open list: one row per item, 48 high or more for a label that wraps, the chosen row placed over
// the field when there is room.
class EKycDropDownButton::Menu : public QWidget {
public:
    explicit Menu(EKycDropDownButton* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        hovered_ = owner->selectedIndex_;
    }

    int itemAt(const QPoint& point) const {
        for (int row = 0; row < int(owner_->items_.size()); ++row)
            if (point.y() >= 0 && itemRect(row).contains(0, point.y())) return row;
        return -1;
    }
    QRect itemRect(int row) const {
        if (rows_.size() != owner_->items_.size()) layOutRows();
        return rows_[std::size_t(row)];
    }

    void open() {
        const int count = int(owner_->items_.size());
        layOutRows();  // the items or the width may have changed since the last opening
        hovered_ = owner_->selectedIndex_;  // the list opens on the chosen item, also when opened again
        const QSize size(owner_->width(), itemRect(count - 1).bottom() + 1 + kMenuPadding);
        QPoint topLeft = owner_->mapToGlobal(QPoint(0, 0));
        const int selected = qBound(0, owner_->selectedIndex_, qMax(0, count - 1));
        topLeft.ry() -= itemRect(selected).top();
        // Keep the list on the module's window.
        const QWidget* window = owner_->window();
        const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
        topLeft.setY(qMax(bounds.top(), qMin(topLeft.y(), bounds.bottom() + 1 - size.height())));
        setGeometry(QRect(topLeft, size));
        show();
        setFocus(Qt::PopupFocusReason);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(0, 0, 0, 40));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        for (int row = 0; row < int(owner_->items_.size()); ++row) {
            const QRect area = itemRect(row);
            if (row == hovered_) painter.fillRect(area, QColor(0, 0, 0, 18));
            drawLabel(painter, QRect(area.left() + kSideGap, area.top(), owner_->itemLabelWidth(), area.height()),
                      owner_->items_[row].label);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int row = itemAt(event->position().toPoint());
        if (row != hovered_ && row >= 0) {
            hovered_ = row;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint point = event->position().toPoint();
        if (!rect().contains(point)) {
            close();  // a click outside dismisses
            return;
        }
        const int row = itemAt(point);
        if (row >= 0) owner_->choose(row);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int count = int(owner_->items_.size());
        switch (event->key()) {
            case Qt::Key_Up: hovered_ = qMax(0, hovered_ - 1); update(); break;
            case Qt::Key_Down: hovered_ = qMin(count - 1, hovered_ + 1); update(); break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                if (hovered_ >= 0 && hovered_ < count) owner_->choose(hovered_);
                break;
            case Qt::Key_Escape: close(); break;
            default: QWidget::keyPressEvent(event);
        }
    }

private:
    // Each row's place, laid out once for an opening: a row's height comes from wrapping its label.
    void layOutRows() const {
        rows_.clear();
        int top = kMenuPadding;
        for (int row = 0; row < int(owner_->items_.size()); ++row) {
            rows_.emplace_back(0, top, owner_->width(), owner_->itemHeight(row));
            top += rows_.back().height();
        }
    }

    EKycDropDownButton* owner_;
    int hovered_;
    mutable std::vector<QRect> rows_;
};

EKycDropDownButton::EKycDropDownButton(std::vector<EKycDropDownButtonModel> items, int selectedIndex,
                                       std::function<void(std::optional<int>)> onChanged, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selectedIndex_(selectedIndex), onChanged_(std::move(onChanged)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

EKycDropDownButton::~EKycDropDownButton() = default;

QString EKycDropDownButton::shownLabel() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= int(items_.size())) return {};
    return items_[selectedIndex_].label;
}

QStringList EKycDropDownButton::shownLines() const { return wrap(shownLabel(), fieldLabelWidth(width())); }

QStringList EKycDropDownButton::itemLines(int position) const {
    if (position < 0 || position >= int(items_.size())) return {};
    return wrap(items_[position].label, itemLabelWidth());
}

QRect EKycDropDownButton::itemRect(int position) const {
    if (!menu_ || position < 0 || position >= int(items_.size())) return {};
    return menu_->itemRect(position);
}

void EKycDropDownButton::setSelectedIndex(int index) {
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    updateGeometry();  // another label may take another number of lines
    update();
}

void EKycDropDownButton::setItems(std::vector<EKycDropDownButtonModel> items) {
    if (menu_) menu_->close();
    items_ = std::move(items);
    updateGeometry();
    update();
}

QWidget* EKycDropDownButton::menu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

int EKycDropDownButton::fieldLabelWidth(int fieldWidth) const {
    return qMax(1, qMin(fieldWidth - 2 * kSideGap - kArrow, ekycScreenWidth(this) - 82));
}

int EKycDropDownButton::itemLabelWidth() const {
    return qMax(1, qMin(width() - 2 * kSideGap, ekycScreenWidth(this) - 82));
}

int EKycDropDownButton::itemHeight(int position) const {
    return heightFor(items_[position].label, itemLabelWidth(), kItemHeight);
}

bool EKycDropDownButton::hasHeightForWidth() const { return true; }

int EKycDropDownButton::heightForWidth(int width) const {
    return heightFor(shownLabel(), fieldLabelWidth(width), kFieldHeight);
}

QSize EKycDropDownButton::sizeHint() const {
    const int width = ekycScreenWidth(this) - 2 * kSideGap;
    return {width, heightForWidth(width)};
}

QSize EKycDropDownButton::minimumSizeHint() const { return {2 * kSideGap + kArrow, kFieldHeight}; }

void EKycDropDownButton::openMenu() {
    if (items_.empty()) return;
    if (!menu_) menu_ = new Menu(this);
    menu_->open();
}

void EKycDropDownButton::choose(int position) {
    if (menu_) menu_->close();
    const int id = items_[position].id;
    if (onChanged_) onChanged_(id);
}

void EKycDropDownButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = colors::color(colors::kFieldFill);
    painter.setPen(QPen(fill, 1.0 / devicePixelRatioF()));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);

    drawLabel(painter, QRect(kSideGap, 0, fieldLabelWidth(width()), height()), shownLabel());
    const QRect arrow(width() - kSideGap - kArrow, (height() - kArrow) / 2, kArrow, kArrow);
    const QPixmap image =
        ImageAssets::pixmap(QStringLiteral("assets/images/ic_arrow_down.png"), arrow.size(), devicePixelRatioF());
    if (!image.isNull()) painter.drawPixmap(arrow.topLeft(), image);
}

void EKycDropDownButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openMenu();
}

void EKycDropDownButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        openMenu();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace ekyc
