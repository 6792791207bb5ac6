/*
 * Lays out and paints an alert dialog by hand: the title at the top, the body inside a scroll area
 * without bars, and the action buttons at the bottom. heightForWidth and place use the same sums,
 * so the height a layout asks for is the height place fills. open pushes the widget as a dialog
 * route and keeps that route, so a pressed action can remove exactly it before running its
 * handler.
 */
#include "components/EKycAlertDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/EKycFonts.h"
#include "platform/Navigator.h"
#include "components/EKycTextButton.h"

namespace ekyc {
namespace {

// Spacing in pixels: 24 around the title and body, 20 between them, 8 around and between the
// actions, and 36 per button row.
constexpr int kPad = 24;
constexpr int kTitleToBody = 20;
constexpr int kActionsPad = 8;
constexpr int kButtonHeight = 36;
constexpr int kActionGap = 8;
const QColor kTextButtonColor = QColor::fromRgba(0xFF2196F3);  // the default theme's primary blue

}  // namespace

// DD000000 is black at about 87% opacity, the same as the title.
QLabel* dialogParagraph(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(EKycFonts::defaultFont(16));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0, 0xDD));
    label->setPalette(pal);
    return label;
}

EKycAlertDialog::EKycAlertDialog(const QString& key, const QString& title, QWidget* body, std::vector<Action> actions)
    : title_(new QLabel(title, this)), body_(body), scroll_(new QScrollArea(this)), actionList_(std::move(actions)) {
    setObjectName(key);
    setAttribute(Qt::WA_TranslucentBackground);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont titleFont = EKycFonts::defaultFont(20);
    titleFont.setWeight(QFont::Medium);
    title_->setFont(titleFont);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0, 0xDD));
    title_->setPalette(pal);

    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // Scrolls by wheel or drag like the phone's list; a bar would take width from the text.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // In a layout, so the scroll area sizes a wrapping body by its height for the width.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_);
    // From here body_ is the holder, so bodyHeight measures the layout around the body, not the
    // bare widget.
    body_ = holder;
    scroll_->setWidget(holder);
    holder->setAutoFillBackground(false);

    for (size_t i = 0; i < actionList_.size(); ++i) {
        auto* button = new EKycTextButton(actionList_[i].text, EKycFonts::defaultFont(14), kTextButtonColor, this);
        button->setObjectName(QStringLiteral("action%1").arg(i));
        buttons_.push_back(button);
        // Each button keeps its index i. The handler is copied out before the route is removed, so
        // the call reads nothing from the dialog afterwards. A null route_ or an invalid context
        // skips the removal.
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            std::function<void()> call = actionList_[i].onPressed;
            if (route_ && context_.isValid()) context_.navigator().removeRoute(route_);
            if (call) call();
        });
    }
}

int EKycAlertDialog::bodyHeight(int width) const {
    // The width is clamped to 1, so a dialog narrower than its padding still asks for a positive
    // width. A body without height-for-width uses its hint.
    const int inner = qMax(1, width - 2 * kPad);
    return body_->hasHeightForWidth() ? body_->heightForWidth(inner) : body_->sizeHint().height();
}

bool EKycAlertDialog::actionsFitInARow(int width) const {
    int row = 2 * kActionsPad;
    // Example: buttons of 80 and 100 px give 16 + 80 + 8 + 100 = 204, which fits a 310-px dialog
    // in one row.
    for (size_t i = 0; i < buttons_.size(); ++i) row += buttons_[i]->sizeHint().width() + (i ? kActionGap : 0);
    return row <= width;
}

int EKycAlertDialog::actionsHeight(int width) const {
    if (buttons_.empty()) return 0;
    const int rows = actionsFitInARow(width) ? 1 : int(buttons_.size());
    // One row costs 16 + 36 = 52 px; three stacked buttons cost 16 + 108 = 124.
    return 2 * kActionsPad + rows * kButtonHeight;
}

int EKycAlertDialog::heightForWidth(int width) const {
    const int inner = qMax(1, width - 2 * kPad);
    // This is the same sum place() lays out: pad, title, gap, body, bottom pad, then the actions.
    return kPad + title_->heightForWidth(inner) + kTitleToBody + bodyHeight(width) + kPad + actionsHeight(width);
}

QSize EKycAlertDialog::sizeHint() const { return {310, heightForWidth(310)}; }

void EKycAlertDialog::resizeEvent(QResizeEvent*) { place(); }

// Title and actions keep their height; the body takes what is left and scrolls when it is short.
void EKycAlertDialog::place() {
    const int inner = qMax(1, width() - 2 * kPad);
    const int titleHeight = title_->heightForWidth(inner);
    title_->setGeometry(kPad, kPad, inner, titleHeight);

    const int actionsTop = height() - actionsHeight(width());
    const int available = width() - 2 * kActionsPad;
    if (actionsFitInARow(width())) {
        int right = width() - kActionsPad;
        // The loop walks from the last action backwards, so the last action sits at the right edge
        // and earlier ones go to its left.
        for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
            const int w = (*it)->sizeHint().width();
            (*it)->setGeometry(right - w, actionsTop + kActionsPad, w, kButtonHeight);
            right -= w + kActionGap;
        }
    } else {
        int top = actionsTop + kActionsPad;
        for (QAbstractButton* button : buttons_) {
            const int w = qMin(available, button->sizeHint().width());
            // Stacked buttons are right-aligned and narrowed to the width inside the 8-px pads.
            button->setGeometry(width() - kActionsPad - w, top, w, kButtonHeight);
            top += kButtonHeight;
        }
    }
    const int bodyTop = kPad + titleHeight + kTitleToBody;
    // The scroll area gets what lies between the body top and the pad above the actions, never
    // less than zero.
    scroll_->setGeometry(kPad, bodyTop, inner, qMax(0, actionsTop - kPad - bodyTop));
}

void EKycAlertDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

Route* EKycAlertDialog::open(const BuildContext& context, EKycAlertDialog* dialog) {
    dialog->context_ = context;
    // The context and route are stored before any button can be pressed, because the click handler
    // needs them to remove the route.
    dialog->route_ = context.navigator().push(dialog, RouteOptions::dialog(true));
    return dialog->route_;
}

}  // namespace ekyc
