/*
 * Builds the fee-detail modal: a right-aligned close bar, a three-column fee table and the fee
 * picture, stacked in a vertical scroll area over a dark fill. The constructor reads
 * FeeDetailModalNotifier from the context and refills its list before building the table, so the
 * rows always come from initLstFeeDetailModel. The table is built once, from the list as it stands
 * at that moment; the shown code never listens for later changes. Closing removes the route that
 * holds this widget from the navigator.
 */
#include "step_two/fee_modal/FeeDetailModal.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycRoundedBox.h"
#include "components/EKycScreen.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"
#include "platform/Navigator.h"
#include "components/EKycPage.h"
#include "components/EKycTextButton.h"
#include "step_two/fee_modal/FeeDetailModalNotifier.h"

namespace ekyc {
namespace {

// paintEvent draws this over an opaque white fill, so the modal comes out opaque and nothing
// beneath it shows through.
const QColor kBackdrop = QColor::fromRgba(0xD9000000);
const QColor kHeaderFill = QColor::fromRgba(0xFFF5F6F7);
const QColor kCellText = QColor::fromRgba(0xFF666667);
constexpr int kHeaderHeight = 46;
constexpr int kRowHeight = 73;

QFont cellFont(double size, QFont::Weight weight) { return EKycFonts::font(EKycFonts::kMedium, size, weight); }

// A table cell's text: kept on its lines, not wrapped to the label's own guess of a width.
EKycText* cellText(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new EKycText(text, font, color, Qt::AlignHCenter);
    label->setWordWrap(false);
    return label;
}

// Three equal cells, each centring its content.
QWidget* threeCells(QWidget* box, QWidget* a, QWidget* b, QWidget* c) {
    auto* row = new QHBoxLayout(box);
    // The layout takes the box's own contents margins instead of its default ones, so the cells
    // stay inside whatever inset the box keeps for its border.
    row->setContentsMargins(box->contentsMargins());
    row->setSpacing(0);
    for (QWidget* cell : {a, b, c}) row->addWidget(cell, 1, Qt::AlignCenter);
    return box;
}

// The label and close icon sit inside one text button, so a tap on either closes. The bar's
// leading stretch pushes the button to the right edge, 16 px in.
QWidget* closeBar(std::function<void()> onClose) {
    auto* content = new QWidget;
    auto* inner = new QHBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    inner->addWidget(new EKycMediumText(QStringLiteral("Đóng"), 14));
    inner->addWidget(new AssetImage(QStringLiteral("./assets/images/ic_close.png"), QSize(16, 16)));
    auto* button = new EKycTextButton(content);
    button->setObjectName(QStringLiteral("feeClose"));
    button->setFixedHeight(50);
    // The connection has no context object, so the closure lives as long as the button does.
    QObject::connect(button, &QAbstractButton::clicked, std::move(onClose));

    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(button);
    return bar;
}

QWidget* feeRow(const FeeDetailModel& model) {
    // Rows alternate by index: odd rows are white and even rows take the header's grey. With
    // indexes 1 to 4, rows 1 and 3 are white and rows 2 and 4 are grey.
    auto* box = new EKycRoundedBox(model.index % 2 == 1 ? QColor(Qt::white) : kHeaderFill, Qt::white, 1,
                                   EKycRoundedBox::Radii::all(16));
    // Names run feeRow1 to feeRow4 for the four rows, following each model's index rather than its
    // position.
    box->setObjectName(QStringLiteral("feeRow%1").arg(model.index));
    box->setFixedHeight(kRowHeight);
    auto* band = cellText(model.packageNameDescription, cellFont(10, QFont::DemiBold), kCellText);
    // The fee band sits in a fixed 100 by 30 pill in the brand colour, with its white text
    // centred.
    auto* fee = new EKycRoundedBox(AppConfig::instance().getColor(), Qt::white, 1, EKycRoundedBox::Radii::all(16));
    fee->setFixedSize(100, 30);
    auto* feeLayout = new QHBoxLayout(fee);
    feeLayout->setContentsMargins(fee->contentsMargins());
    feeLayout->addWidget(cellText(model.fee, cellFont(12, QFont::DemiBold), Qt::white), 0, Qt::AlignCenter);
    auto* example = cellText(model.example, cellFont(10, QFont::Normal), kCellText);
    return threeCells(box, band, fee, example);
}

// The header comes first, then one row per model in list order; the table's width is fixed so it
// lines up with the picture below.
QWidget* feeTable(const std::vector<FeeDetailModel>& rows, int width) {
    auto* table = new EKycRoundedBox(Qt::white, Qt::white, 1, EKycRoundedBox::Radii::all(16));
    table->setObjectName(QStringLiteral("feeTable"));
    table->setFixedWidth(width);
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(table->contentsMargins());
    column->setSpacing(0);

    auto* header = new EKycRoundedBox(kHeaderFill, Qt::white, 1, EKycRoundedBox::Radii::all(16));
    header->setFixedHeight(kHeaderHeight);
    const QColor brand = AppConfig::instance().getColor();
    auto title = [&](const char* text) {
        return cellText(QString::fromUtf8(text), cellFont(12, QFont::DemiBold), brand);
    };
    column->addWidget(threeCells(header, title("Gói"), title("Phí đăng ký"), title("Ví dụ")));
    for (const FeeDetailModel& model : rows) column->addWidget(feeRow(model));
    return table;
}

}  // namespace

FeeDetailModal::FeeDetailModal(BuildContext context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("FeeDetailModal"));
    // initLstFeeDetailModel replaces the list and notifies listeners each time a modal is built,
    // so earlier contents never carry over.
    auto& notifier = context_.read<FeeDetailModalNotifier>();
    notifier.initLstFeeDetailModel();

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // There is no horizontal scrolling: the table and picture are fixed to a width that fits the
    // screen.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The context's screen size is used when the context is valid, otherwise the screen width
    // found from this widget; 36 px are left for the margins. A 390-px screen gives a 354-px table
    // and picture.
    const int width = (context_.isValid() ? context_.screenSize().width() : ekycScreenWidth(this)) - 36;
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one at the end centre the content vertically when it is shorter than
    // the viewport; when it is taller, the area scrolls.
    column->addStretch(1);
    column->addWidget(closeBar([this] {
        // If no route holds this widget, the tap does nothing.
        if (Route* own = context_.navigator().routeOf(this)) context_.navigator().removeRoute(own);
    }));
    column->addSpacing(10);
    column->addWidget(centredRow(feeTable(notifier.lstFeeDetailModel(), width)));
    column->addSpacing(10);
    auto* pictureBox = new EKycRoundedBox(Qt::white, Qt::transparent, 0, EKycRoundedBox::Radii::all(16));
    pictureBox->setFixedWidth(width);
    auto* pictureLayout = new QVBoxLayout(pictureBox);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new AssetImage(QStringLiteral("./assets/images/img_bieuphi.png"), QSize(width, -1));
    picture->setObjectName(QStringLiteral("feePicture"));
    pictureLayout->addWidget(picture);
    column->addWidget(centredRow(pictureBox));
    column->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false);  // the scroll area turns it on; the backdrop shows through
}

// White goes down first so the translucent backdrop is blended over a known colour.
void FeeDetailModal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(rect(), kBackdrop);
}

}  // namespace ekyc
