/*
 * Paints a box with a separate radius per corner and reserves the rounded border width as content
 * margins. When children would cover the border, setBorderOnTop adds a mouse-transparent child
 * overlay that strokes only the border above them, and the box then paints just its fill.
 */
#include "components/EKycRoundedBox.h"

#include <QPainter>
#include <QPainterPath>

namespace ekyc {
namespace {

QPainterPath roundedPath(const QRectF& r, const EKycRoundedBox::Radii& radii) {
    QPainterPath path;
    const double tl = radii.topLeft, tr = radii.topRight, br = radii.bottomRight, bl = radii.bottomLeft;
    // The outline runs clockwise from the end of the top-left curve, and each arc starts where the
    // previous line ended. A zero radius skips its arc, so the two lines meet in a square corner.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void paintBox(QWidget* w, const QColor& fill, const QColor& border, double width, const EKycRoundedBox::Radii& radii,
              bool withFill) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half the pen width keeps the whole stroke inside the widget. For example, a
    // 1.5-px border is drawn on a rectangle 0.75 px in from each edge.
    const double inset = width / 2;
    const QRectF r = QRectF(w->rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(width > 0 ? QPen(border, width) : QPen(Qt::NoPen));
    p.setBrush(withFill ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPath(roundedPath(r, radii));
}

class BorderOverlay : public QWidget {
public:
    BorderOverlay(EKycRoundedBox* box, QColor border, double width, EKycRoundedBox::Radii radii)
        : QWidget(box), border_(border), width_(width), radii_(radii) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintBox(this, Qt::transparent, border_, width_, radii_, false); }

private:
    QColor border_;
    double width_;
    EKycRoundedBox::Radii radii_;
};

}  // namespace

EKycRoundedBox::EKycRoundedBox(QColor fill, QColor border, double borderWidth, Radii radii, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), borderWidth_(borderWidth), radii_(radii) {
    setAttribute(Qt::WA_TranslucentBackground);
    const int inset = qRound(borderWidth);
    setContentsMargins(inset, inset, inset, inset);
}

void EKycRoundedBox::setBorderOnTop(bool onTop) {
    // The overlay is made once and sized to the box. raise() puts it above the children already
    // added, and resizeEvent keeps its size and order in step afterwards.
    if (onTop && !borderOverlay_) {
        borderOverlay_ = new BorderOverlay(this, border_, borderWidth_, radii_);
        borderOverlay_->setGeometry(rect());
        borderOverlay_->raise();
        borderOverlay_->show();
    } else if (!onTop && borderOverlay_) {
        delete borderOverlay_;
        borderOverlay_ = nullptr;
    }
    update();
}

void EKycRoundedBox::resizeEvent(QResizeEvent*) {
    if (borderOverlay_) {
        borderOverlay_->setGeometry(rect());
        borderOverlay_->raise();
    }
}

void EKycRoundedBox::paintEvent(QPaintEvent*) {
    paintBox(this, fill_, border_, borderOverlay_ ? 0 : borderWidth_, radii_, true);
}

}  // namespace ekyc
