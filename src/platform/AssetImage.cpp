/*
 * Draws bundled images in two ways. AssetImage is a widget that sizes itself from a fixed box or
 * from the asset's natural size, and paints on every update. AssetPainter keeps one pixmap for a
 * fixed box and blends it onto someone else's painter. Both place the image with targetRect, which
 * centres a contain or cover scaling inside the area. Animated assets go through QSvgRenderer or
 * QMovie and repaint on their signals. Still assets are fetched from ImageAssets at the exact
 * target size and pixel ratio, so drawing needs no scaling. AssetPainter's box must be set with
 * setBox before paint.
 */
#include "platform/AssetImage.h"

#include <QMovie>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/ImageAssets.h"

namespace ekyc {

AssetImage::AssetImage(const QString& name, QSize size, ImageFit fit, QWidget* parent)
    : QWidget(parent), name_(name), box_(size), fit_(fit), natural_(ImageAssets::naturalSize(name)) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (ImageAssets::isAnimated(name)) {
        const QString path = ImageAssets::resolve(name);
        if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            animatedSvg_ = std::make_unique<QSvgRenderer>(path);
            connect(animatedSvg_.get(), &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
        } else {
            movie_ = std::make_unique<QMovie>(path);
            connect(movie_.get(), &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
            movie_->start();
        }
    }
    // Only a box with both dimensions positive fixes the whole size. With one positive dimension
    // only that one is fixed, and layout derives the other through heightForWidth. An empty
    // QSize() fixes nothing, so sizeHint falls back to the natural size.
    if (box_.width() >= 0 && box_.height() >= 0 && !box_.isEmpty()) setFixedSize(box_);
    else if (box_.width() > 0) setFixedWidth(box_.width());
    else if (box_.height() > 0) setFixedHeight(box_.height());
}

AssetImage::~AssetImage() = default;

QSize AssetImage::sizeHint() const {
    const QSizeF n = natural_.isEmpty() ? QSizeF(0, 0) : natural_;
    if (box_.width() > 0 && box_.height() > 0) return box_;
    // For a width-only box, width 100 on a 200×50 image gives height round(100*50/200) = 25.
    if (box_.width() > 0) return {box_.width(), heightForWidth(box_.width())};
    // For a height-only box, height 50 on a 200×100 image gives width 100; an unknown natural
    // height gives width 0.
    if (box_.height() > 0)
        return {n.height() > 0 ? qRound(box_.height() * n.width() / n.height()) : 0, box_.height()};
    return n.toSize();
}

// Height follows width only when the box leaves height open and the asset's size is known.
bool AssetImage::hasHeightForWidth() const { return box_.height() <= 0 && !natural_.isEmpty(); }

int AssetImage::heightForWidth(int width) const {
    if (box_.height() > 0) return box_.height();
    if (natural_.isEmpty()) return 0;
    return qRound(width * natural_.height() / natural_.width());
}

QRectF AssetImage::targetRect(const QRectF& area, const QSizeF& natural, ImageFit fit) {
    // fill stretches the image to the whole area. For a 200×100 image in a 100×100 area, contain
    // gives 100×50 at (0,25), and cover gives 200×100 at (-50,0), whose overflow the painter's
    // clip trims.
    if (fit == ImageFit::fill || natural.isEmpty()) return area;
    QSizeF scaled = natural.scaled(area.size(), fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding
                                                                      : Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

namespace {

// The pixmap is made at the box's size: on whole pixels it is a plain blend, which the smooth hint would
// send through Qt's slow path (split over its thread pool) with the same result.
bool needsSmoothing(const QPointF& at) { return at != QPointF(at.toPoint()); }

}  // namespace

int AssetImage::naturalHeightForWidth(const QString& name, int width) {
    const QSizeF natural = ImageAssets::naturalSize(name);
    return natural.isEmpty() ? 0 : qRound(width * natural.height() / natural.width());
}

void AssetImage::paintEvent(QPaintEvent*) {
    // A missing asset or a collapsed widget draws nothing.
    if (natural_.isEmpty() || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    const QRectF target = targetRect(rect(), natural_, fit_);
    if (animatedSvg_) {
        painter.setRenderHint(QPainter::Antialiasing);
        animatedSvg_->render(&painter, target);
        return;
    }
    if (movie_) {
        painter.drawPixmap(target, movie_->currentPixmap(), QRectF(movie_->currentPixmap().rect()));
        return;
    }
    // Stills are fetched already scaled to the target at this screen's pixel ratio, so the draw
    // below only positions them.
    const QPixmap pixmap = ImageAssets::pixmap(name_, target.size().toSize(), devicePixelRatioF());
    if (pixmap.isNull()) return;
    const QPointF at = target.topLeft();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, needsSmoothing(at));
    painter.drawPixmap(at, pixmap);
}

AssetPainter::AssetPainter(QString name, ImageFit fit) : name_(std::move(name)), fit_(fit) {}

void AssetPainter::setBox(const QRectF& box) {
    // An unchanged box keeps the prepared pixmap. A new box resets preparedRatio_ to 0, so the
    // next paint prepares again.
    if (box == box_) return;
    box_ = box;
    preparedRatio_ = 0;
}

void AssetPainter::prepare(qreal devicePixelRatio) {
    preparedRatio_ = devicePixelRatio;
    pixmap_ = QPixmap();
    const QSizeF natural = ImageAssets::naturalSize(name_);
    if (natural.isEmpty() || box_.isEmpty()) return;
    const QRectF target = AssetImage::targetRect(box_, natural, fit_);
    pixmap_ = ImageAssets::pixmap(name_, target.size().toSize(), devicePixelRatio);
    at_ = target.topLeft();
    smooth_ = needsSmoothing(at_);
    // Whole pixels inside a box on whole pixels touch nothing outside it: the clip can go.
    const QRectF drawn(at_, pixmap_.deviceIndependentSize());
    const bool whole = !smooth_ && box_ == QRectF(box_.toRect()) && drawn == QRectF(drawn.toRect());
    // For example, with contain, a 100×100 box at (0,0) and a 200×100 image land at (0,25) as
    // 100×50, on whole pixels inside the box, so clip_ is false. Cover's overhang at (-50,0) keeps
    // the clip.
    clip_ = !(whole && box_.contains(drawn));
}

void AssetPainter::paint(QPainter& painter) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // A different pixel ratio, or a box reset by setBox, rebuilds the pixmap before drawing.
    if (ratio != preparedRatio_) prepare(ratio);
    if (pixmap_.isNull()) return;
    if (clip_) {
        painter.save();
        painter.setClipRect(box_, Qt::IntersectClip);
    }
    const bool wasSmooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (wasSmooth != smooth_) painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    painter.drawPixmap(at_, pixmap_);
    // restore() also brings back the render hint. Without a save, the hint is set back by hand so
    // the caller's painter ends as it began.
    if (clip_) painter.restore();
    else if (wasSmooth != smooth_) painter.setRenderHint(QPainter::SmoothPixmapTransform, wasSmooth);
}

}  // namespace ekyc
