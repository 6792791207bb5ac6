#include "apis/Exchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

#include "apis/ApiError.h"
#include "apis/OneShotBody.h"
#include "apis/SecretMask.h"
#include "utils/ScopeExit.h"

namespace ekyc {
namespace {

// The most of an answer held between two reads: Qt stops reading the socket beyond it.
constexpr qint64 kReadPiece = 64 * 1024;

int inFlight = 0;  // UI thread only

QNetworkAccessManager& network() {
    // One manager for the app's lifetime, so connections are reused; owned by the application.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// The error Qt adds to an answer for its own HTTP status (404, 500...): that answer is handed back.
// Any other error the reply reports fails the call.
bool isStatusError(QNetworkReply::NetworkError error, int status) {
    if (status < 400) return false;
    const int code = error;
    return (code > 200 && code < 300 && error != QNetworkReply::ContentReSendError) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (code > 400 && code < 500) ||
           (status == 407 && error == QNetworkReply::ProxyAuthenticationRequiredError);
}

// The answer read so far, and why the client ended the exchange when it did.
struct Reading {
    QByteArray body;
    QString refusal;
};

// Qt rewinds the body of a 307 or 308 answer to send it on, even when redirects are not followed; the
// one-shot body refuses, and the answer, read whole by then, ends with that refusal.
bool isRedirectNotFollowed(const QNetworkReply& reply, int status) {
    return status >= 300 && status < 400 && reply.error() == QNetworkReply::ContentReSendError;
}
bool isWhole(const QNetworkReply& reply, const Reading& reading) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return !length.isValid() || length.toLongLong() == reading.body.size();
}

// Why the reply failed, in words.
QString describeError(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isRedirectNotFollowed(reply, status))
        return QStringLiteral("the answer %1, a redirect, came cut short; the redirect is not followed").arg(status);
    switch (reply.error()) {
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("no data transferred for %1 ms").arg(reply.request().transferTimeout());
        case QNetworkReply::ContentReSendError:
            return QStringLiteral("the connection closed after the request went out; it is not sent again");
        default:
            return reply.errorString();
    }
}

QString describe(const QNetworkReply& reply, const Reading& reading) {
    if (!reading.refusal.isEmpty()) return reading.refusal;
    return describeError(reply);
}

}  // namespace

int exchangesInFlight() { return inFlight; }

QCoro::Task<ApiResponse> exchange(QNetworkRequest request, QByteArray verb, QByteArray body, ExchangeLimits limits) {
    // The answers are small JSON, asked for as they are. Qt expands only what it asked to be compressed
    // itself, so with this header it expands nothing: a compressed answer arrives as it came and is
    // refused on its head below. Every error the reply reports is followed by its end, where it fails
    // the call.
    request.setRawHeader("Accept-Encoding", "identity");
    auto* once = new OneShotBody(std::move(body));
    QNetworkReply* raw = nullptr;
    if (verb == "POST") raw = network().post(request, once);
    else raw = network().sendCustomRequest(request, verb, once);
    once->setParent(raw);
    const ReplyPtr reply(raw);
    // The HTTP thread learns the read limit only once the request has started there, after this
    // event loop turn; before that it would read the socket without bound.
    raw->setReadBufferSize(kReadPiece);
    QMetaObject::invokeMethod(raw, [raw] { raw->setReadBufferSize(kReadPiece); }, Qt::QueuedConnection);

    auto reading = std::make_shared<Reading>();
    // Ends the exchange from the event loop, never inside the signal that noticed: the awaiting
    // coroutine resumes on `finished` and must not unwind under a running slot.
    const auto refuse = [raw, reading](const QString& why) {
        if (!reading->refusal.isEmpty()) return;
        reading->refusal = why;
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const qint64 maxBytes = limits.maxAnswerBytes;
    const auto tooLarge = [maxBytes] {
        return QStringLiteral("the answer is larger than %1 bytes (EKYC_MAX_ANSWER_BYTES)").arg(maxBytes);
    };
    const auto drain = [raw, reading, maxBytes, refuse, tooLarge] {
        while (reading->refusal.isEmpty() && raw->bytesAvailable() > 0) {
            if (reading->body.size() + raw->bytesAvailable() > maxBytes) return refuse(tooLarge());
            reading->body += raw->read(kReadPiece);
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, maxBytes, refuse, tooLarge] {
        raw->setReadBufferSize(kReadPiece);
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) return refuse(tooLarge());
        const QByteArray encoding = raw->rawHeader("Content-Encoding").trimmed();
        if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0)
            refuse(QStringLiteral("the answer is encoded as \"%1\", which was not asked for")
                       .arg(QString::fromLatin1(encoding.left(64))));
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, drain);
    auto* deadline = new QTimer(raw);
    deadline->setSingleShot(true);
    const int deadlineMs = limits.deadlineMs;
    QObject::connect(deadline, &QTimer::timeout, raw, [refuse, deadlineMs] {
        refuse(QStringLiteral("no whole answer within %1 ms").arg(deadlineMs));
    });
    deadline->start(deadlineMs);

    ++inFlight;
    {
        const ScopeExit answered([] { --inFlight; });
        co_await raw;
    }
    deadline->stop();
    drain();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();
    const bool isAnswer =
        status.isValid() && (error == QNetworkReply::NoError || isStatusError(error, status.toInt()) ||
                             (isRedirectNotFollowed(*raw, status.toInt()) && isWhole(*raw, *reading)));
    if (!reading->refusal.isEmpty() || !isAnswer) {
        throw ApiTransportError(QStringLiteral("request to %1 failed: %2")
                                    .arg(SecretMask::url(raw->url().toString()), describe(*raw, *reading))
                                    .toStdString());
    }
    ApiResponse response;
    response.statusCode = status.toInt();
    response.headers = raw->rawHeaderPairs();
    response.bodyBytes = std::move(reading->body);
    co_return response;
}

}  // namespace ekyc
