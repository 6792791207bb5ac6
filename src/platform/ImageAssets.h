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

}  // namespace ekyc
