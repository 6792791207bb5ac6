/*
 * Builds the parts both card pickers share: the picture's address on the back end, a fixed-width
 * picture, the description blocks and the dashed frame. row() and wrapping() lay out each
 * description line as an icon or bullet followed by a text that takes the rest of the width.
 * EKycCardFrame creates the vertical layout that callers fill, and paints the frame and box behind
 * it.
 */
#include "step_four/components/multiple_cards/EKycCardOffer.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/EKycMediumText.h"
#include "platform/AssetImage.h"

namespace ekyc {
namespace {

constexpr QRgb kFrameDash = 0xFFD4D4D4;
constexpr QRgb kBoxFill = 0x66D4D4D4;
constexpr int kFramePadding = 2, kBoxPadding = 16;
constexpr double kRadius = 12;

// Lines up items left to right, each after its own gap; a null item or a gap of 0 adds nothing.
// Each item's horizontal stretch becomes its layout stretch, so a wrapping() text (stretch 1)
// takes the width that the fixed-size icon or bullet leaves.
QWidget* row(std::initializer_list<std::pair<QWidget*, int>> items) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& [item, gapBefore] : items) {
        if (gapBefore > 0) layout->addSpacing(gapBefore);
        if (item) layout->addWidget(item, item->sizePolicy().horizontalStretch(), Qt::AlignTop);
    }
    return widget;
}

// A text that takes the rest of its row and wraps there.
EKycText* wrapping(const QString& text, QFont::Weight weight = QFont::Normal) {
    auto* label = new EKycMediumText(text, 14, weight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    // Height-for-width lets the layout give the label more lines as its width shrinks.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

}  // namespace

QUrl cardImageUrl(const QString& baseUrl, const QString& imageName) {
    // The name goes in as a query value, so "a b.png" is sent as "a%20b.png". baseUrl is joined as
    // it is, so it must already end with the separator. In strict mode a malformed result stays an
    // invalid QUrl.
    const QByteArray name = QUrl::toPercentEncoding(imageName);
    return QUrl(baseUrl + QStringLiteral("user-api/lead-auth/public/api/card/images?fileName=") +
                    QString::fromLatin1(name),
                QUrl::StrictMode);
}

EKycCardPicture::EKycCardPicture(const QUrl& url, QWidget* parent) : NetworkImage(url, 10, parent) {
    setFixedWidth(kWidth);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize EKycCardPicture::sizeHint() const { return {kWidth, heightForWidth(kWidth)}; }

// Clamped so a wider row cannot make the picture taller: offered 300, it asks for the height at
// 158.
int EKycCardPicture::heightForWidth(int width) const { return NetworkImage::heightForWidth(qMin(width, kWidth)); }

EKycCardDescription::EKycCardDescription(const std::vector<DescriptionNew>& blocks, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const DescriptionNew& block : blocks) {
        column->addWidget(row({{new AssetImage(QStringLiteral("assets/images/korvel_icon.png"), QSize(16, 16)), 0},
                               {wrapping(block.title), 8}}));
        column->addSpacing(8);
        for (const QString& line : block.content)
            column->addWidget(row({{new EKycMediumText(QStringLiteral("•"), 14, QFont::Bold), 16}, {wrapping(line), 16}}));
        column->addSpacing(16);
    }
}

EKycCardFrame::EKycCardFrame(QWidget* parent) : QWidget(parent) {
    const int inset = kFramePadding + kBoxPadding;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
}

void EKycCardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dash(QColor::fromRgba(kFrameDash), 1);
    dash.setDashPattern({3, 1});
    painter.setPen(dash);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel dash on pixel centres inside the widget, so no side is
    // clipped. The filled box then sits kFramePadding inside the frame, with no outline of its
    // own.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(kFramePadding, kFramePadding, -kFramePadding, -kFramePadding), kRadius,
                       kRadius);
    painter.fillPath(box, QColor::fromRgba(kBoxFill));
}

}  // namespace ekyc
