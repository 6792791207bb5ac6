/*
 * Answers HTTP GETs on the loopback address for tests. The constructor listens on a free port and
 * hooks each accepted socket so that its data goes to answer(), which waits for the full request
 * head, looks the path up in the table set by serve() or falls back to a 404, counts the request
 * in hits_, replies and closes the connection.
 */
#include "LocalImageServer.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

namespace ekyc::test {

LocalImageServer::LocalImageServer() {
    // Port 0 lets the system pick a free port; url() reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LocalImageServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

QByteArray LocalImageServer::png(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void LocalImageServer::answer(QTcpSocket* socket) {
    // Data may come in pieces, so what has arrived so far is kept on the socket itself.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) return;  // wait for the whole head
    // The first line "GET /logo.png HTTP/1.1" splits into three parts; the second, "/logo.png", is
    // the path.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
    // Counted before lookup, so unknown paths are counted too.
    ++hits_[path];
    const Answer found = answers_.value(path, Answer{404, "text/plain", "not found"});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(found.status) + " X\r\nContent-Type: " + found.contentType +
                      "\r\nContent-Length: " + QByteArray::number(found.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + found.body);
    socket->disconnectFromHost();
}

}  // namespace ekyc::test
