#pragma once
#include <QList>
#include <QSslCertificate>
#include <QString>

namespace ekyc {

// Deployment settings of the back-end client: compiled defaults, each overridable by an
// environment variable read at the time of use.
//   EKYC_BASE_URL_DEV, EKYC_BASE_URL_PILOT, EKYC_BASE_URL_PROD  base addresses (https, or
//                                                               http to a loopback host)
//   EKYC_CA_FILE                 PEM file of extra certificate authorities to trust
//   EKYC_TRANSFER_TIMEOUT_MS     time without any transfer after which a request fails
//   EKYC_REQUEST_DEADLINE_MS     time a JSON call may take in all, answer included
//   EKYC_UPLOAD_DEADLINE_MS      time an upload may take in all, answer included
//   EKYC_MAX_ANSWER_BYTES        largest answer body read; a larger one fails the call
class ApiSettings {
public:
    enum class Environment { dev, pilot, prod };

    // The base address, always ending in "/".
    static QString baseUrl(Environment environment);
    static QList<QSslCertificate> extraCaCertificates();
    static int transferTimeoutMs();
    static int requestDeadlineMs();
    static int uploadDeadlineMs();
    static qint64 maxAnswerBytes();

    static constexpr int kDefaultTransferTimeoutMs = 60'000;
    // A JSON answer is a few kilobytes (the province lists some hundreds): a healthy call on a poor
    // mobile link ends well within a minute, and a spinner that runs longer helps nobody.
    static constexpr int kDefaultRequestDeadlineMs = 60'000;
    // The liveness video is a few megabytes: at 256 kbit/s up, a poor 3G link, that is about two
    // minutes, so five leave room without holding a dead upload for ever.
    static constexpr int kDefaultUploadDeadlineMs = 300'000;
    // The largest real answer, the front capture with its cropped image, is about 150 KB.
    static constexpr qint64 kDefaultMaxAnswerBytes = 16LL * 1024 * 1024;
};

}  // namespace ekyc
