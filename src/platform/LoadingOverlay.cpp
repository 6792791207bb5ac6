/*
 * Draws a dimmed veil over its whole parent with a white rounded box and a spinning green arc, and
 * takes every mouse press, release and key press while it shows. showOverlay sizes it to the
 * parent, raises it, takes the focus and starts the timer that turns the arc; hideOverlay stops
 * that timer before hiding.
 */
#include "platform/LoadingOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ekyc {

LoadingOverlay::LoadingOverlay(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    hide();
    spin_.setInterval(16);
    connect(&spin_, &QTimer::timeout, this, [this] {
        // At 16 ms a tick and 8 degrees a step the arc turns about 500 degrees a second; the
        // modulo keeps the angle in 0..359.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

void LoadingOverlay::showOverlay() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
    spin_.start();
}

void LoadingOverlay::hideOverlay() {
    spin_.stop();
    hide();
}

void LoadingOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 0x66));
    const QRectF box(width() / 2.0 - 40, height() / 2.0 - 40, 80, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(box, 12, 12);
    QPen pen(QColor(0x4C, 0xAF, 0x50), 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(box.adjusted(20, 20, -20, -20), -angle_ * 16, 270 * 16);
}

void LoadingOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }
void LoadingOverlay::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void LoadingOverlay::keyPressEvent(QKeyEvent* e) { e->accept(); }

}  // namespace ekyc
