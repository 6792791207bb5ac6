#pragma once
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

class QMovie;
class QPainter;
class QSvgRenderer;

namespace ekyc {

// How an image fills its box.
enum class ImageFit { contain, cover, fill };

// Shows one bundled image (ImageAssets) in a box. A box size with a missing dimension (-1) takes it
// from the image's aspect ratio; an empty size takes the image's natural size. Animated SVGs and GIFs
// play while shown. A missing asset shows nothing.
class AssetImage : public QWidget {
    Q_OBJECT
public:
    explicit AssetImage(const QString& name, QSize size = QSize(), ImageFit fit = ImageFit::contain,
                        QWidget* parent = nullptr);
    ~AssetImage() override;

    const QString& name() const { return name_; }

    // The height of a box `width` wide with the image's aspect ratio (0 when the asset is missing).
    static int naturalHeightForWidth(const QString& name, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class AssetPainter;
    static QRectF targetRect(const QRectF& area, const QSizeF& natural, ImageFit fit);

    QString name_;
    QSize box_;
    ImageFit fit_;
    QSizeF natural_;
    std::unique_ptr<QSvgRenderer> animatedSvg_;
    std::unique_ptr<QMovie> movie_;
};

// One bundled still image painted into the same box over and over (over a live picture, with every
// frame), clipped to the box: what an AssetImage of that box shows. It is looked up and drawn at the
// box's size once per box and pixel ratio; each paint is then a single blend.
class AssetPainter {
public:
    AssetPainter(QString name, ImageFit fit);

    void setBox(const QRectF& box);
    const QRectF& box() const { return box_; }
    void paint(QPainter& painter);

private:
    void prepare(qreal devicePixelRatio);

    QString name_;
    ImageFit fit_;
    QRectF box_;
    qreal preparedRatio_ = 0;  // 0 until prepared for this box
    QPixmap pixmap_;
    QPointF at_;
    bool smooth_ = false;
    bool clip_ = false;  // the image reaches out of the box
};

}  // namespace ekyc
