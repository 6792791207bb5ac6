/*
 * Finds image assets by name and renders them as pixmaps at a requested size, with three caches.
 * resolve remembers name-to-file lookups, misses included; naturalSize remembers each file's size;
 * pixmap keeps rendered results in a cache of at most 16 MB, keyed by path and pixel size. SVGs
 * are drawn with QSvgRenderer and stretched to the target. Raster files are decoded with
 * QImageReader, scaled down during decoding when they are larger.
 */
#include "platform/ImageAssets.h"

#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/Assets.h"

namespace ekyc {
namespace {

bool isSvg(const QString& path) { return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive); }

QCache<QString, QPixmap>& pixmapCache() {
    // Costs are in bytes, as pixmap computes them (width × height × 4).
    static QCache<QString, QPixmap> cache(16 * 1024 * 1024);  // cost in bytes
    return cache;
}

QImage renderSvg(const QString& path, const QSize& pixels) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Stretches the picture to fill the pixels exactly, just as readRaster ignores the aspect
    // ratio when scaling.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

QImage readRaster(const QString& path, const QSize& pixels) {
    QImageReader reader(path);
    const QSize natural = reader.size();
    // Decoding at the target size is cheaper for formats that support it.
    if (natural.isValid() && pixels.width() < natural.width() && pixels.height() < natural.height())
        reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Ensures the exact size when the reader could not decode at the requested size or the image
    // had to grow.
    if (image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The file itself, else the SVG of the same base name; empty when neither exists.
QString findFile(const QString& exact) {
    const QFileInfo info(exact);
    if (info.isFile()) return exact;
    // completeBaseName drops only the last suffix: "icon.png" becomes "icon.svg", and "a.b.png"
    // becomes "a.b.svg".
    const QString svg = info.dir().filePath(info.completeBaseName() + QStringLiteral(".svg"));
    if (QFileInfo(svg).isFile()) return svg;
    return {};
}

QSizeF readNaturalSize(const QString& path) {
    if (isSvg(path)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return {};
        const QRectF box = renderer.viewBoxF();
        // Uses the viewBox; without one, falls back to the renderer's default size.
        return box.isEmpty() ? QSizeF(renderer.defaultSize()) : box.size();
    }
    const QSize size = QImageReader(path).size();
    return size.isValid() ? QSizeF(size) : QSizeF();
}

}  // namespace

QString ImageAssets::resolve(const QString& name) {
    if (name.isEmpty()) return {};
    // Assets::path takes "./assets/images/x.png", "assets/images/x.png" and "images/x.png" alike.
    const QString exact = Assets::path(name);
    // Screens paint their images on every frame: the disk is asked once per asset.
    static QHash<QString, QString> resolved;  // "" for none
    // A miss is stored as an empty string, so a file that appears later is not found while the
    // program runs.
    if (const auto known = resolved.constFind(exact); known != resolved.cend()) return *known;
    const QString file = findFile(exact);
    resolved.insert(exact, file);
    return file;
}

QSizeF ImageAssets::naturalSize(const QString& name) {
    const QString path = resolve(name);
    if (path.isEmpty()) return {};
    static QHash<QString, QSizeF> sizes;  // read once per file, like the file itself
    if (const auto known = sizes.constFind(path); known != sizes.cend()) return *known;
    const QSizeF size = readNaturalSize(path);
    sizes.insert(path, size);
    return size;
}

bool ImageAssets::isAnimated(const QString& name) {
    const QString path = resolve(name);
    if (path.isEmpty()) return false;
    if (isSvg(path)) {
        QSvgRenderer renderer(path);
        return renderer.isValid() && renderer.animated();
    }
    QImageReader reader(path);
    // An image counts as animated only when it has more than one frame.
    return reader.supportsAnimation() && reader.imageCount() > 1;
}

QPixmap ImageAssets::pixmap(const QString& name, const QSize& size, qreal devicePixelRatio) {
    if (size.isEmpty()) return {};
    const QString path = resolve(name);
    if (path.isEmpty()) return {};
    // Example: 24x24 at a ratio of 1.5 gives 36x36. Sizes that round to zero are raised to 1x1.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize().expandedTo(QSize(1, 1));
    const QString key = path + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x') +
                        QString::number(pixels.height());
    if (const QPixmap* cached = pixmapCache().object(key)) {
        // Entries are keyed by pixel size alone, and 36x36 can be 24 points at 1.5 or 18 at 2, so
        // the copy gets the caller's ratio.
        QPixmap copy = *cached;
        copy.setDevicePixelRatio(devicePixelRatio);
        return copy;
    }
    const QImage image = isSvg(path) ? renderSvg(path, pixels) : readRaster(path, pixels);
    if (image.isNull()) return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
    // QCache takes ownership of the new QPixmap. An entry that costs more than the cache's whole
    // budget is not kept.
    pixmapCache().insert(key, new QPixmap(pixmap), static_cast<qsizetype>(bytes));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace ekyc
