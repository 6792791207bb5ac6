#include "components/EKycDropdownButton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycScreen.h"
#include "platform/ImageAssets.h"

namespace ekyc {
namespace {

constexpr int kFieldHeight = 48;
constexpr int kItemHeight = 48;
constexpr int kSideGap = 16;
constexpr int kArrow = 14;
constexpr int kMenuPadding = 8;  // above the first and below the last item

QFont itemFont() { return EKycFonts::font(EKycFonts::kMedium, 14); }

void drawLabel(QPainter& painter, const QRect& area, int labelBoxWidth, const QString& label) {
    const QRect box(area.left(), area.top(), qMin(area.width(), qMax(0, labelBoxWidth)), area.height());
    painter.setFont(itemFont());
    painter.setPen(colors::color(colors::kValue));
    const QFontMetrics metrics(painter.font());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(label, Qt::ElideRight, box.width()));
}

}  // namespace

// The open list: one 48-px row per item, the chosen row placed over the field when there is room.
class EKycDropDownButton::Menu : public QWidget {
public:
    explicit Menu(EKycDropDownButton* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        hovered_ = owner->selectedIndex_;
    }

    int itemAt(const QPoint& point) const {
        const int row = (point.y() - kMenuPadding) / kItemHeight;
        if (point.y() < kMenuPadding || row < 0 || row >= int(owner_->items_.size())) return -1;
        return row;
    }
    QRect itemRect(int row) const { return {0, kMenuPadding + row * kItemHeight, width(), kItemHeight}; }

    void open() {
        const int count = int(owner_->items_.size());
        const QSize size(owner_->width(), count * kItemHeight + 2 * kMenuPadding);
        QPoint topLeft = owner_->mapToGlobal(QPoint(0, 0));
        const int selected = qBound(0, owner_->selectedIndex_, qMax(0, count - 1));
        topLeft.ry() -= kMenuPadding + selected * kItemHeight;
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
        const int labelBox = ekycScreenWidth(owner_) - 82;
        for (int row = 0; row < int(owner_->items_.size()); ++row) {
            const QRect area = itemRect(row);
            if (row == hovered_) painter.fillRect(area, QColor(0, 0, 0, 18));
            drawLabel(painter, area.adjusted(kSideGap, 0, -kSideGap, 0), labelBox, owner_->items_[row].label);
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
    EKycDropDownButton* owner_;
    int hovered_;
};

EKycDropDownButton::EKycDropDownButton(std::vector<EKycDropDownButtonModel> items, int selectedIndex,
                                       std::function<void(std::optional<int>)> onChanged, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selectedIndex_(selectedIndex), onChanged_(std::move(onChanged)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

EKycDropDownButton::~EKycDropDownButton() = default;

QString EKycDropDownButton::shownLabel() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= int(items_.size())) return {};
    return items_[selectedIndex_].label;
}

void EKycDropDownButton::setSelectedIndex(int index) {
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    update();
}

void EKycDropDownButton::setItems(std::vector<EKycDropDownButtonModel> items) {
    if (menu_) menu_->close();
    items_ = std::move(items);
    update();
}

QWidget* EKycDropDownButton::menu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

QSize EKycDropDownButton::sizeHint() const { return {ekycScreenWidth(this) - 2 * kSideGap, kFieldHeight}; }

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

    const QRect labelArea(kSideGap, 0, qMax(0, width() - 2 * kSideGap - kArrow), height());
    drawLabel(painter, labelArea, ekycScreenWidth(this) - 82, shownLabel());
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
