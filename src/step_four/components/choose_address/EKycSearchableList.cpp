/*
 * Builds a full-page chooser. The constructor lower-cases three search keys per item once. It
 * builds an Entries model that shows items by position and stacks a back row, the search field and
 * a list view drawn by TileDelegate. Each change to the search text calls filter, which rebuilds
 * the shown positions and resets the model. A click maps the view row through Entries back to its
 * item and removes this page's route with it. The back row removes the route with no value.
 * Entries holds a reference to items_, so items_ must not be replaced while the model lives.
 */
#include "step_four/components/choose_address/EKycSearchableList.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycTextInput.h"
#include "platform/Navigator.h"
#include "components/EKycPage.h"

namespace ekyc {

// The shown entries: positions into the page's items.
class EKycSearchableList::Entries : public QAbstractListModel {
public:
    // All items are shown at first, in their given order.
    explicit Entries(const std::vector<EKycSearchableListModel>& items, QObject* parent)
        : QAbstractListModel(parent), items_(items) {
        shown_.resize(items.size());
        for (size_t i = 0; i < shown_.size(); ++i) shown_[i] = i;
    }
    void show(std::vector<size_t> positions) {
        // A reset, not row inserts, because any subset can change; the view rereads every row.
        beginResetModel();
        shown_ = std::move(positions);
        endResetModel();
    }
    // Maps a view row to an item through shown_; row must be below rowCount(), since there is no
    // bounds check.
    const EKycSearchableListModel& at(int row) const { return items_[shown_[size_t(row)]]; }
    // A flat list: a valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(shown_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the display role carries data, the item's name, which is what the delegate reads
        // through index.data().
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return at(index.row()).name;
    }

private:
    const std::vector<EKycSearchableListModel>& items_;
    std::vector<size_t> shown_;
};

namespace {

const QColor kTileText = QColor::fromRgba(0xDD000000);  // Material's black text at 87 %

// A list tile: the title at 16 between 16-px sides, at least 56 high, wrapping when long.
class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QFont titleFont() { return EKycFonts::defaultFont(16); }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Text width is the row width less the two 16-px sides, or 358 when the view has no width
        // yet; it is kept at least 1 so the bounding rect never has zero or negative width.
        const int width = std::max(1, option.rect.width() > 0 ? option.rect.width() - 32 : 358);
        const QRect text = QFontMetrics(titleFont()).boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap,
                                                                   index.data().toString());
        // A title 40 px high gives 72; a single short line stays at the 56 minimum.
        return {option.rect.width(), std::max(56, text.height() + 32)};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        // A faint overlay while hovered; it relies on setMouseTracking on the list.
        if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, QColor(0, 0, 0, 0x0A));
        painter->setFont(titleFont());
        painter->setPen(kTileText);
        painter->drawText(option.rect.adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                          index.data().toString());
        painter->restore();
    }
};

// "Quay lại" with the back arrow; a tap anywhere on the row goes back.
class BackRow : public QWidget {
public:
    BackRow(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("back"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(0);
        row->addSpacing(32);
        row->addWidget(new EKycText(QStringLiteral("Quay lại"), EKycFonts::defaultFont(14), kTileText));
        row->addStretch(1);
        setFixedHeight(32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Material's back arrow, mirrored for right-to-left text.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kTileText, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // x0 is the left edge of the 32-px icon slot after the 16-px margin, taken from the right
        // edge when the direction is right-to-left.
        const qreal x0 = rtl ? width() - 16 - 32 : 16, mid = height() / 2.0;
        const qreal tip = x0 + 9, tail = x0 + 23;
        // Reflects x inside the slot [x0, x0+32]; at width 400 right-to-left, x0 is 352 and the
        // tip 361 maps to 375.
        auto mirror = [&](qreal x) { return rtl ? 2 * x0 + 32 - x : x; };
        p.drawLine(QPointF(mirror(tip), mid), QPointF(mirror(tail), mid));
        p.drawLine(QPointF(mirror(tip), mid), QPointF(mirror(tip + 6), mid - 6));
        p.drawLine(QPointF(mirror(tip), mid), QPointF(mirror(tip + 6), mid + 6));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Fires only if the release lands inside the row, so dragging off it cancels the tap.
        if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

EKycSearchableList::EKycSearchableList(Navigator& navigator, std::vector<EKycSearchableListModel> items,
                                       QWidget* parent)
    : QWidget(parent), navigator_(navigator), items_(std::move(items)), search_(new EKycTextInput),
      list_(new QListView) {
    setObjectName(QStringLiteral("EKycSearchableList"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // keys_ is filled in items_ order, so a key index is also an item index for filter and
    // Entries.
    keys_.reserve(items_.size());
    for (const auto& item : items_) keys_.push_back({item.nameWithoutAccents.toLower(), item.name.toLower(), item.code.toLower()});
    // Created after items_ is moved into the member, because Entries keeps a reference to it.
    entries_ = new Entries(items_, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Removing the route with no value is what choose() reads as going back.
    column->addWidget(new BackRow([this] { navigator_.removeRoute(navigator_.routeOf(this)); }));
    column->addSpacing(16);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Tìm kiếm"));
    // textChanged also fires for programmatic changes, so setting the text filters too.
    connect(search_, &QLineEdit::textChanged, this, &EKycSearchableList::filter);
    column->addWidget(sideGaps(search_));

    list_->setObjectName(QStringLiteral("entries"));
    list_->setModel(entries_);
    list_->setItemDelegate(new TileDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(false);
    list_->setWordWrap(true);
    list_->setMouseTracking(true);
    list_->setFocusPolicy(Qt::NoFocus);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // The row is mapped through the current filter, so the value is the tapped item and not
        // items_[row].
        const QVariant chosen = QVariant::fromValue(entries_->at(index.row()));
        navigator_.removeRoute(navigator_.routeOf(this), chosen);
    });
    column->addWidget(list_, 1);
}

std::vector<EKycSearchableListModel> EKycSearchableList::filteredItems() const {
    std::vector<EKycSearchableListModel> shown;
    // Copies in shown order, so after a filter only the matches come back.
    for (int row = 0; row < entries_->rowCount(); ++row) shown.push_back(entries_->at(row));
    return shown;
}

void EKycSearchableList::filter(const QString& query) {
    // Only letter case is folded; the query itself keeps its diacritics, so an accented query can
    // match only the name or code key.
    const QString key = query.toLower();
    std::vector<size_t> shown;
    shown.reserve(items_.size());
    for (size_t i = 0; i < keys_.size(); ++i) {
        const auto& [plain, name, code] = keys_[i];
        // An empty query is contained in every key, so every item shows again.
        if (plain.contains(key) || name.contains(key) || code.contains(key)) shown.push_back(i);
    }
    entries_->show(std::move(shown));
}

void EKycSearchableList::mousePressEvent(QMouseEvent* event) {
    // Runs before the normal press handling, on any press the page receives.
    clearFocusIn(this);
    QWidget::mousePressEvent(event);
}

}  // namespace ekyc
