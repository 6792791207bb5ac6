#pragma once
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

class QMovie;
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF targetRect(const QSizeF& natural) const;

    QString name_;
    QSize box_;
    ImageFit fit_;
    QSizeF natural_;
    std::unique_ptr<QSvgRenderer> animatedSvg_;
    std::unique_ptr<QMovie> movie_;
};

}  // namespace ekyc
