#pragma once
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <QString>

namespace ekyc {

// The module's bundled images, looked up by the names the screens use ("assets/images/ic_back.png",
// "./assets/images/ic_back.png" or "images/ic_back.png"). A name resolves to the file itself when it
// exists, else to the SVG of the same base name (our icons are SVG drawings). Each asset is looked for on
// disk once per run (the bundle does not change while the module runs). UI thread only.
class ImageAssets {
public:
    // The file that serves `name`, or an empty string when there is none.
    static QString resolve(const QString& name);
    static bool exists(const QString& name) { return !resolve(name).isEmpty(); }
    // Natural size in logical pixels (an SVG's own size); empty when the asset is missing or unreadable.
    static QSizeF naturalSize(const QString& name);
    // Whether the asset is an animation (an animated SVG or a GIF).
    static bool isAnimated(const QString& name);
    // The asset rendered at exactly `size` logical pixels times `devicePixelRatio` (cached; SVGs are
    // drawn at that size, rasters scaled smoothly). A null pixmap when missing or unreadable.
    static QPixmap pixmap(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);
    static QImage image(const QString& name, const QSize& size) { return pixmap(name, size).toImage(); }
};

// One bundled image at one size for a widget that paints it again and again (an icon over a live
// picture, repainted with every frame): made once, and again only when the pixel ratio changes.
class AssetPixmap {
public:
    AssetPixmap(QString name, QSize size) : name_(std::move(name)), size_(size) {}

    const QSize& size() const { return size_; }
    // As ImageAssets::pixmap(name, size, devicePixelRatio).
    const QPixmap& pixmap(qreal devicePixelRatio) {
        if (devicePixelRatio != ratio_) {
            ratio_ = devicePixelRatio;
            pixmap_ = ImageAssets::pixmap(name_, size_, devicePixelRatio);
        }
        return pixmap_;
    }

private:
    QString name_;
    QSize size_;
    qreal ratio_ = 0;
    QPixmap pixmap_;
};

}  // namespace ekyc
