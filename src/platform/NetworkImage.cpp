/*
 * Downloads http(s) pictures, decodes them and hands each to every caller waiting on that address,
 * keeping decoded images in a byte-bounded cache ordered by last use. load answers from the cache
 * or queues the caller, starting a request only for the first waiter; finished decodes, caches
 * through remember and calls each waiter whose context still lives. NetworkImage requests its
 * picture on construction and paints it once it arrives.
 */
#include "platform/NetworkImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

namespace ekyc {
namespace {

// Only absolute http or https addresses with a host go to the network; anything else, such as a
// file path, fails at once with a null image.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QImage decode(const QByteArray& body) {
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();  // the reader's allocation limit guards against huge declared sizes
}

}  // namespace

NetworkImageLoader& NetworkImageLoader::instance() {
    static NetworkImageLoader* loader = new NetworkImageLoader;  // lives for the run, like the app
    return *loader;
}

NetworkImageLoader::NetworkImageLoader() : network_(new QNetworkAccessManager(this)) {}

bool NetworkImageLoader::isCached(const QUrl& url) const { return cache_.contains(url.toString()); }

void NetworkImageLoader::clearCache() {
    cache_.clear();
    cacheOrder_.clear();
    cacheBytes_ = 0;
}

void NetworkImageLoader::load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done) {
    const QString key = url.toString();
    if (const auto hit = cache_.constFind(key); hit != cache_.constEnd()) {
        // A hit moves the address to the newest end, so eviction in remember drops the entry used
        // least recently.
        cacheOrder_.removeOne(key);
        cacheOrder_.append(key);
        done(*hit);
        return;
    }
    if (!isWebAddress(url)) {
        done(QImage());
        return;
    }
    auto& waiters = pending_[key];
    waiters.push_back({QPointer<QObject>(context), std::move(done)});
    if (waiters.size() > 1) return;  // a download of this address is already running

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    // The body is checked while it arrives: past kMaxBodyBytes (16 MiB) the reply is aborted,
    // which ends in finished with an error and a null image.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBodyBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
}

void NetworkImageLoader::finished(const QString& key, QNetworkReply* reply) {
    reply->deleteLater();
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a 2xx status counts; a 404 page with a body is not decoded.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray body = reply->readAll();
        if (body.size() <= kMaxBodyBytes) image = decode(body);
    }
    if (!image.isNull()) remember(key, image);
    // The waiters are taken out before any is called, so a callback that loads the same address
    // again hits the cache or starts a new request rather than joining this finished one.
    const std::vector<Waiter> waiters = pending_.take(key);
    for (const Waiter& waiter : waiters)
        if (waiter.context) waiter.done(image);
}

void NetworkImageLoader::remember(const QString& key, const QImage& image) {
    const qint64 bytes = image.sizeInBytes();
    // An image larger than the whole 32 MiB budget is never cached; otherwise it goes in as newest
    // and the oldest entries are dropped until the total fits.
    if (bytes > kCacheBytes) return;
    cache_.insert(key, image);
    cacheOrder_.append(key);
    cacheBytes_ += bytes;
    while (cacheBytes_ > kCacheBytes && !cacheOrder_.isEmpty()) {
        const QString oldest = cacheOrder_.takeFirst();
        cacheBytes_ -= cache_.take(oldest).sizeInBytes();
    }
}

NetworkImage::NetworkImage(const QUrl& url, double cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius) {
    setAttribute(Qt::WA_TranslucentBackground);
    NetworkImageLoader::instance().load(url, this, [this](const QImage& image) {
        if (image.isNull()) {
            failed_ = true;
            emit failed();
            return;
        }
        image_ = image;
        updateGeometry();
        update();
        emit loaded();
    });
}

QSize NetworkImage::sizeHint() const { return image_.isNull() ? QSize(0, 0) : image_.size(); }

int NetworkImage::heightForWidth(int width) const {
    if (image_.isNull() || image_.width() == 0) return 0;
    // Keeps the aspect ratio: a 400x300 image at width 200 asks for height 150.
    return qRound(double(width) * image_.height() / image_.width());
}

void NetworkImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    // Natural size, scaled down only, centred.
    QSizeF shown = QSizeF(image_.size());
    // Only shrinks: a 100x50 image in a 300x300 widget stays 100x50 at (100,125); in a 50x50
    // widget it becomes 50x25.
    if (shown.width() > width() || shown.height() > height()) shown = shown.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    if (cornerRadius_ > 0) {
        QPainterPath clip;
        // The clip follows the widget's rectangle, not the drawn image, so corners are rounded
        // only where the image reaches the widget's edges.
        clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, image_);
}

}  // namespace ekyc
