/*
 * Draws the progress ring from wall-clock time, so the static paint() gives the same frame to any
 * widget that calls it. The widget itself repaints every 16 ms only while shown, and its timer
 * stops when it is hidden.
 */
#include "components/EKycSpinner.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "components/EKycColors.h"

namespace ekyc {

EKycSpinner::EKycSpinner(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setFixedSize(22, 22);
    setAttribute(Qt::WA_TranslucentBackground);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void EKycSpinner::paint(QPainter& painter, const QRectF& rect, qint64 ms) {
    constexpr double kStroke = 2;
    const QRectF ring = rect.adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, kStroke));
    painter.drawEllipse(ring);
    // The arc turns once every 1.33 s while its length breathes between 20 and 270 degrees.
    const double turn = std::fmod(ms / 1333.0, 1.0) * 360.0;
    const double phase = std::fmod(ms / 1333.0, 2.0);
    const double sweep = 20 + 250 * (phase < 1 ? phase : 2 - phase);
    painter.setPen(QPen(colors::color(colors::kSpinner), kStroke, Qt::SolidLine, Qt::FlatCap));
    // QPainter arcs take sixteenths of a degree and count counterclockwise, so the negated values
    // turn the arc clockwise.
    painter.drawArc(ring, int(-(turn)*16), int(-sweep * 16));
    painter.restore();
}

void EKycSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), QDateTime::currentMSecsSinceEpoch());
}

void EKycSpinner::showEvent(QShowEvent* event) {
    timer_->start();
    QWidget::showEvent(event);
}

void EKycSpinner::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

}  // namespace ekyc
