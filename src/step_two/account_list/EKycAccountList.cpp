/*
 * Draws the table of special-number offers read from EKycStepTwoNotifier, showing only the rows
 * whose length matches the chosen chip, each with its fee, its offline fee struck through and a
 * select button. refresh compares the notifier's rows and length with the ones last drawn and
 * rebuilds the table only when they differ. Otherwise it updates only the buttons: while any
 * number is being selected every button is disabled and the one being selected shows a spinner.
 * Pressing a button starts selectSpecialAccount on the notifier for that row.
 */
#include "step_two/account_list/EKycAccountList.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycRoundedBox.h"
#include "components/EKycScreen.h"
#include "components/EKycSpinner.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"
#include "step_two/EKycStepTwoNotifier.h"

namespace ekyc {
namespace {

constexpr int kHeaderHeight = 46;
constexpr int kRowHeight = 73;
constexpr int kChoiceWidth = 97;
const QColor kHeaderFill = QColor::fromRgba(0xFFF5F6F7);

// The amount format of the offer table: "#,##0" in en_US.
const QLocale& oCcy() {
    // Built once and shared by every amount; its group separator is the comma that amountText
    // replaces.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString amountText(const QString& fee) {
    const std::optional<double> value = EKycStepTwoNotifier::readFee(fee);
    // For example "150000" becomes "150,000", then "150 000 VND"; "1,000" fails readFee and is
    // shown unchanged.
    if (!value) return fee;  // not an amount: shown as the back end sent it
    QString text = oCcy().toString(*value, 'f', 0);
    text.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('.'), QLatin1Char(' '));
    return text + QStringLiteral(" VND");
}

QFont cellFont(double size, QFont::Weight weight) { return EKycFonts::font(EKycFonts::kMedium, size, weight); }

// A table cell's text on one line (numbers and amounts are not broken).
EKycText* cellText(const QString& text, const QFont& font, const QColor& color, Qt::Alignment align) {
    auto* label = new EKycText(text, font, color, align);
    label->setWordWrap(false);
    return label;
}

QWidget* header() {
    auto* box = new EKycRoundedBox(kHeaderFill, Qt::white, 1, EKycRoundedBox::Radii::top(16));
    box->setObjectName(QStringLiteral("accountListHeader"));
    box->setFixedHeight(kHeaderHeight);
    const QColor grey = colors::color(colors::kButtonBorder);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(box->contentsMargins());
    row->setSpacing(0);
    // Stretch weights 1 and 1 plus the fixed kChoiceWidth match the row cells in makeTable, so the
    // titles line up with the columns below.
    row->addWidget(cellText(QStringLiteral("Số tài khoản"), cellFont(12, QFont::DemiBold), grey, Qt::AlignHCenter), 1);
    row->addWidget(cellText(QStringLiteral("Phí đăng ký"), cellFont(12, QFont::DemiBold), grey, Qt::AlignLeft), 1,
                   Qt::AlignCenter);
    auto* choice = cellText(QStringLiteral("Lựa chọn"), cellFont(12, QFont::DemiBold), grey, Qt::AlignHCenter);
    choice->setFixedWidth(kChoiceWidth);
    row->addWidget(choice);
    return box;
}

}  // namespace

QString EKycAccountList::feeText(const QString& fee) {
    // Only the exact text "0" reads as free; "0.0" goes through amountText and shows "0 VND".
    if (fee == QLatin1String("0")) return QStringLiteral("Miễn phí");
    return amountText(fee);
}

QString EKycAccountList::offlineFeeText(const QString& fee) { return amountText(fee); }

EKycAccountListButton::EKycAccountListButton(const QString& text, bool isEnabled, bool loading,
                                             std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), isEnabled_(!isEnabled), loading_(!loading) {
    setText(text);
    setFont(EKycFonts::defaultFont(12));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setState(isEnabled, loading);
    connect(this, &QAbstractButton::clicked, this, [this, onPressed = std::move(onPressed)] {
        // The widget itself stays enabled, so this check is what stops presses while disabled or
        // loading.
        if (isEnabled_ && !loading_ && onPressed) onPressed();
    });
}

void EKycAccountListButton::setState(bool isEnabled, bool loading) {
    if (isEnabled == isEnabled_ && loading == loading_) return;
    isEnabled_ = isEnabled;
    if (loading != loading_) {
        loading_ = loading;
        // The spinner is made on first need and then only shown or hidden.
        if (loading_ && !spinner_) {
            spinner_ = new EKycSpinner(this);
            spinner_->setObjectName(QStringLiteral("spinner"));
        }
        if (spinner_) spinner_->setVisible(loading_);
        // The size hint shrinks to the spinner's size while loading, so the layout must ask again.
        updateGeometry();
    }
    update();
}

QSize EKycAccountListButton::sizeHint() const {
    // Loading shows only the 22 by 22 spinner; otherwise at least 64 by 36, growing with the text.
    if (loading_) return {22, 22};
    return {qMax(64, fontMetrics().horizontalAdvance(text()) + 4), qMax(36, fontMetrics().height() + 16)};
}

void EKycAccountListButton::paintEvent(QPaintEvent*) {
    if (loading_) return;  // the spinner child draws itself
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colors::color(colors::kButtonBorder));
    // A one-device-pixel border at any screen scale; the half-pixel inset below keeps the stroke
    // inside the widget.
    pen.setWidthF(1.0 / devicePixelRatioF());
    p.setPen(pen);
    p.setBrush(isEnabled_ ? AppConfig::instance().getColor() : colors::color(colors::kDisabledButton));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, 12, 12);
    // A light white layer over the fill while pressed, only when the button can act.
    if (isDown() && isEnabled_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(box, 12, 12);
    }
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

EKycAccountList::EKycAccountList(BuildContext context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("accountList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void EKycAccountList::refresh() {
    const auto& notifier = context_.read<EKycStepTwoNotifier>();
    const auto& offers = notifier.lstEKycAccountListModel();
    const int length = notifier.getCurrentSelectedAccountLength();
    // Rebuilding only on a real change keeps a button that is being pressed alive across
    // notifications about busy marks.
    if (offers != shownOffers_ || length != shownLength_) makeTable(offers, length);
    const QString& selecting = notifier.selectingAccountNumber();
    for (auto& [number, button] : buttons_)
        button->setState(selecting.isEmpty(), !selecting.isEmpty() && selecting == number);
}

void EKycAccountList::makeTable(const std::vector<EKycAccountListModel>& offers, int length) {
    shownOffers_ = offers;
    shownLength_ = length;
    // The old buttons go with the old table, so the pairs are dropped first.
    buttons_.clear();
    if (table_) {
        // Later: a row's own button may be the one being pressed.
        table_->hide();
        table_->setParent(nullptr);
        table_->deleteLater();
        table_ = nullptr;
    }
    // With no offers the page shows nothing at all, not even the header.
    if (offers.empty()) return;

    const bool single = offers.size() == 1;
    auto* table = new EKycRoundedBox(Qt::white, colors::color(colors::kButtonBorder), 1, EKycRoundedBox::Radii::all(16));
    table->setObjectName(QStringLiteral("accountTable"));
    table->setFixedWidth(ekycScreenWidth(this) - 36);
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(table->contentsMargins());
    column->setSpacing(0);
    column->addWidget(header());

    // The context and each offer are copied into the button lambdas, which outlive this loop.
    const BuildContext context = context_;
    for (const EKycAccountListModel& offer : offers) {
        // Rows of other lengths are left out; a length of 0, with no chip chosen, matches no row
        // built from a search answer.
        if (offer.accountLength != length) continue;
        auto* row = new EKycRoundedBox(Qt::white, Qt::white, 1,
                                       single ? EKycRoundedBox::Radii::bottom(16) : EKycRoundedBox::Radii{});
        row->setObjectName(QStringLiteral("offer:") + offer.accountNumber);
        row->setFixedHeight(kRowHeight);
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(row->contentsMargins());
        cells->setSpacing(0);

        auto* number = new QWidget;
        auto* numberRow = new QHBoxLayout(number);
        numberRow->setContentsMargins(0, 0, 0, 0);
        numberRow->setSpacing(10);
        numberRow->addWidget(new AssetImage(QStringLiteral("assets/images/ic_account.png"), QSize(18, 14)));
        numberRow->addWidget(cellText(offer.accountNumber, cellFont(12, QFont::DemiBold),
                                          colors::color(colors::kValue), Qt::AlignHCenter));
        cells->addWidget(number, 1, Qt::AlignCenter);

        auto* fees = new QWidget;
        auto* feeColumn = new QVBoxLayout(fees);
        feeColumn->setContentsMargins(0, 0, 0, 0);
        feeColumn->setSpacing(4);
        auto* fee = cellText(feeText(offer.fee), cellFont(10, QFont::Normal), colors::color(colors::kValue),
                                 Qt::AlignHCenter);
        fee->setObjectName(QStringLiteral("fee"));
        QFont struck = cellFont(10, QFont::DemiBold);
        struck.setStrikeOut(true);
        auto* offline = cellText(offlineFeeText(offer.feeOrigional), struck, colors::color(colors::kMediumText),
                                     Qt::AlignHCenter);
        offline->setObjectName(QStringLiteral("offlineFee"));
        feeColumn->addWidget(fee, 0, Qt::AlignHCenter);
        feeColumn->addWidget(offline, 0, Qt::AlignHCenter);
        cells->addWidget(fees, 1, Qt::AlignCenter);

        auto* choice = new QWidget;
        choice->setFixedWidth(kChoiceWidth);
        auto* choiceRow = new QHBoxLayout(choice);
        choiceRow->setContentsMargins(0, 0, 0, 0);
        auto* button = new EKycAccountListButton(QStringLiteral("Chọn"), true, false, [context, offer] {
            context.read<EKycStepTwoNotifier>().selectSpecialAccount(context, offer);
        });
        button->setObjectName(QStringLiteral("select"));
        // Paired with its account number so refresh can set each button's state without rebuilding
        // the table.
        buttons_.emplace_back(offer.accountNumber, button);
        choiceRow->addWidget(button, 0, Qt::AlignCenter);
        cells->addWidget(choice);
        column->addWidget(row);
    }
    // Rows fill the table up to its border; the border is drawn over their corners.
    table->setBorderOnTop(true);
    table_ = table;
    layout()->addWidget(table);
    // The table has a fixed width, so it is centred in the full-width layout.
    static_cast<QVBoxLayout*>(layout())->setAlignment(table, Qt::AlignHCenter);
}

}  // namespace ekyc
