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
class ApiSettings {
public:
    enum class Environment { dev, pilot, prod };

    // The base address, always ending in "/".
    static QString baseUrl(Environment environment);
    static QList<QSslCertificate> extraCaCertificates();
    static int transferTimeoutMs();

    static constexpr int kDefaultTransferTimeoutMs = 60'000;
};

}  // namespace ekyc
