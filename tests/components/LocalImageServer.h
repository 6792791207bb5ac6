#pragma once
#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

namespace ekyc::test {

// A tiny HTTP/1.1 server on 127.0.0.1 answering GETs from a table of paths; counts requests.
class LocalImageServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "image/png";
        QByteArray body;
    };

    LocalImageServer();
    void serve(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
    QUrl url(const QString& path) const;
    int hits(const QString& path) const { return hits_.value(path); }

    // A PNG of the given size filled with one colour.
    static QByteArray png(QSize size, QColor color);

private:
    void answer(class QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, Answer> answers_;
    QHash<QString, int> hits_;
};

}  // namespace ekyc::test
