#pragma once
#include <QByteArray>
#include <QNetworkRequest>
#include <qcoro/qcorotask.h>

#include "apis/ApiHelper.h"

namespace ekyc {

struct ExchangeLimits {
    qint64 maxAnswerBytes;
    int deadlineMs;
};

// One request and its whole answer, bounded:
// - the request leaves at most once: a connection lost after it went out fails the call;
// - the answer is read in small pieces and refused as soon as it passes `maxAnswerBytes`
//   (its announced length included), without reading further;
// - the whole exchange ends at `deadlineMs`, and after the request's transfer timeout without data;
// - the answer is asked for uncompressed, and one that comes compressed anyway is refused;
// - any error the reply reports fails the call, except the one Qt adds for an HTTP status of 400 or more;
// - a redirect (3xx) is handed back as the answer it is, never followed.
// Throws ApiTransportError when there is no whole answer. `verb` is "GET" or "POST".
QCoro::Task<ApiResponse> exchange(QNetworkRequest request, QByteArray verb, QByteArray body, ExchangeLimits limits);

// Exchanges still waiting for their answer.
int exchangesInFlight();

}  // namespace ekyc
