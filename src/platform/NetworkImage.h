#pragma once
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace ekyc {

// Loads pictures over http(s) for display, keeping decoded images in a bounded in-memory cache and
// sharing one download between callers of the same address. Failures (other schemes, HTTP errors,
// oversized or undecodable bodies) deliver a null image.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    static NetworkImageLoader& instance();

    // Calls `done` on the UI thread with the image (null on failure), at once when cached; nothing is
    // called once `context` is gone.
    void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done);

    bool isCached(const QUrl& url) const;
    void clearCache();

    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr qint64 kCacheBytes = 32 * 1024 * 1024;

private:
    NetworkImageLoader();
    void finished(const QString& key, QNetworkReply* reply);
    void remember(const QString& key, const QImage& image);

    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const QImage&)> done;
    };
    QNetworkAccessManager* network_;
    QHash<QString, std::vector<Waiter>> pending_;
    QHash<QString, QImage> cache_;
    QStringList cacheOrder_;  // oldest first
    qint64 cacheBytes_ = 0;
};

// A picture loaded from the network, drawn centred at its natural size, scaled down (keeping its
// aspect ratio) when the box is smaller, optionally clipped to rounded corners. Shows nothing until
// loaded or when the load fails.
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    explicit NetworkImage(const QUrl& url, double cornerRadius = 0, QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    bool isLoaded() const { return !image_.isNull(); }
    bool hasFailed() const { return failed_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !image_.isNull(); }
    int heightForWidth(int width) const override;

signals:
    void loaded();
    void failed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double cornerRadius_;
    bool failed_ = false;
};

}  // namespace ekyc
