/*
 * Draws a 1-px-high row of 5-px dashes, one per 10 px of width, spread so that the last dash ends
 * at the right edge.
 */
#include "components/EKycDashedSeperator.h"

#include <QPainter>

#include "components/EKycColors.h"

namespace ekyc {

EKycDashedSeperator::EKycDashedSeperator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
    setAttribute(Qt::WA_TranslucentBackground);
}

void EKycDashedSeperator::paintEvent(QPaintEvent*) {
    constexpr double kDash = 5;
    const int count = width() / 10;
    if (count == 0) return;
    // Equal spaces between the dashes; a single dash sits at the start.
    const double step = count > 1 ? (width() - kDash) / (count - 1) : 0;
    QPainter painter(this);
    const QColor color = colors::color(colors::kDash);
    for (int i = 0; i < count; ++i) painter.fillRect(QRectF(i * step, 0, kDash, 1), color);
}

}  // namespace ekyc
