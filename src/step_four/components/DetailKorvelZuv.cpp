/*
 * Builds a fixed panel describing the package. It holds a bold heading, a checked limits heading,
 * three limit lines indented by an empty box, then three checked free-of-charge lines. Every line
 * comes from `line`, which keeps the text column aligned whether or not a mark leads it. The
 * widget paints only its own rounded translucent background, and the child labels draw on top of
 * it.
 */
#include "step_four/components/DetailKorvelZuv.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/EKycMediumText.h"
#include "platform/AssetImage.h"

namespace ekyc {
namespace {

// Read by `QColor::fromRgba` as ARGB, so the top byte is alpha and the fill lets the page behind
// show through.
constexpr QRgb kFill = 0x66D4D4D4;

const char* const kLimits[] = {
    "Nhận tiền và gửi vào tài khoản và gửi tiết kiệm: Không giới hạn",
    "Chuyển khoản hoặc thanh toán: Tối đa 50 triệu đồng/ lần/ngày và tối đa 100 triệu đồng/ tháng",
    "Nếu có nhu cầu tăng hạn mức giao dịch, Quý khách vui lòng tới chi nhánh Korvel",
};
const char* const kFreeOfCharge[] = {
    "Miễn phí duy trì dịch vụ",
    "Miễn phí chuyển khoản và giao dịch",
    "Miễn phí nhận OTP và Biến động số dư qua ứng dụng Korvel ZUV",
};

// A line led by the check mark (or by an empty box of its size), the text wrapping beside it.
QWidget* line(const char* text, bool checked, QFont::Weight weight) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The cast gives the conditional a common `QWidget*` type. The plain widget stands in for the
    // check mark so unchecked lines indent their text exactly as checked ones do.
    QWidget* mark = checked ? static_cast<QWidget*>(new AssetImage(QStringLiteral("assets/images/ic_checked.png"),
                                                                    QSize(16, 11)))
                            : new QWidget;
    mark->setFixedSize(16, 11);
    // Top alignment keeps the mark beside the first line when the text wraps to several.
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addSpacing(20);
    auto* label = new EKycMediumText(QString::fromUtf8(text), 14, weight);
    // Stretch 1 gives the label all the width left after the mark and the 20 gap, so it wraps
    // there.
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

DetailKorvelZuv::DetailKorvelZuv(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DetailKorvelZuv"));
    auto* column = new QVBoxLayout(this);
    // Margins of 19 and 16 keep the content inside the corners of 16 painted below.
    column->setContentsMargins(19, 16, 19, 16);
    column->setSpacing(0);
    column->addWidget(new EKycMediumText(QStringLiteral("Gói dịch vụ Korvel ZUV"), 14, QFont::Bold));
    column->addSpacing(22);
    column->addWidget(line("Hạn mức giao dịch", true, QFont::Bold));
    column->addSpacing(11);
    for (size_t i = 0; i < std::size(kLimits); ++i) {
        // Gaps go only between lines. The first line follows the heading's gap of 11 directly.
        if (i > 0) column->addSpacing(8);
        column->addWidget(line(kLimits[i], false, QFont::Normal));
    }
    column->addSpacing(16);
    for (size_t i = 0; i < std::size(kFreeOfCharge); ++i) {
        if (i > 0) column->addSpacing(16);
        column->addWidget(line(kFreeOfCharge[i], true, QFont::Bold));
    }
}

void DetailKorvelZuv::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(box, QColor::fromRgba(kFill));
}

}  // namespace ekyc
