/*
 * Resolves the back-end client's settings from environment variables, read again on each call and
 * falling back to compiled defaults. A base address comes from its environment's own variable. It
 * is refused unless it is https, or http to a loopback host, and has no query or fragment. An
 * accepted address gets a trailing "/". Extra CA certificates come from a PEM file and are cached
 * until its path or modification time changes. The numeric limits accept only positive whole
 * numbers.
 */
#include "apis/ApiSettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/Console.h"

namespace ekyc {
namespace {

struct BaseDefault {
    const char* variable;
    const char* fallback;
};

// Prod, and any value outside the three listed, falls through to the production variable and
// fallback.
BaseDefault baseDefault(ApiSettings::Environment environment) {
    switch (environment) {
        case ApiSettings::Environment::dev:
            return {"EKYC_BASE_URL_DEV", "https://api-dev.ekyc-bank.vn/"};
        case ApiSettings::Environment::pilot:
            return {"EKYC_BASE_URL_PILOT", "https://api-pilot.ekyc-bank.vn/"};
        case ApiSettings::Environment::prod:
            break;
    }
    return {"EKYC_BASE_URL_PROD", "https://api.ekyc-bank.vn/"};
}

bool isLoopback(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// Why a configured base address is refused, or nothing when it is acceptable. Plain HTTP is
// accepted only to this machine (the local back end); everything else is HTTPS.
std::optional<QString> refusal(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("not a valid address with a host");
    if (url.hasQuery() || url.hasFragment()) return QStringLiteral("a base address has no query or fragment");
    if (url.scheme() == QLatin1String("https")) return std::nullopt;
    if (url.scheme() == QLatin1String("http"))
        return isLoopback(url.host()) ? std::nullopt
                                      : std::optional<QString>(QStringLiteral("http only to this machine, https elsewhere"));
    return QStringLiteral("not an https address");
}

}  // namespace

QString ApiSettings::baseUrl(Environment environment) {
    const BaseDefault setting = baseDefault(environment);
    // An unset or blank variable uses the fallback silently; a refused one is printed to the
    // console before the fallback is used.
    const QString configured = QString::fromUtf8(qgetenv(setting.variable)).trimmed();
    if (configured.isEmpty()) return QString::fromLatin1(setting.fallback);
    if (const std::optional<QString> reason = refusal(QUrl(configured, QUrl::StrictMode))) {
        Console::print(QLatin1String(setting.variable) + QStringLiteral(" ignored: ") + *reason + QStringLiteral(": ") +
                       configured);
        return QString::fromLatin1(setting.fallback);
    }
    return configured.endsWith(QLatin1Char('/')) ? configured : configured + QLatin1Char('/');
}

QList<QSslCertificate> ApiSettings::extraCaCertificates() {
    // These statics are shared by every call. The mutex guards only the cache, so the environment
    // read and the file stat happen outside the lock.
    static std::mutex mutex;
    static QString cachedPath;
    static QDateTime cachedStamp;
    static QList<QSslCertificate> cached;

    const QString path = QString::fromLocal8Bit(qgetenv("EKYC_CA_FILE"));
    if (path.isEmpty()) return {};
    const QDateTime stamp = QFileInfo(path).lastModified();
    std::lock_guard lock(mutex);
    // A missing file gives the same invalid stamp on each call, so it is read and reported once
    // and then served from the empty cache until the file appears or changes.
    if (path != cachedPath || stamp != cachedStamp) {
        cachedPath = path;
        cachedStamp = stamp;
        cached = QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        if (cached.isEmpty()) Console::print(QStringLiteral("EKYC_CA_FILE holds no PEM certificate: ") + path);
    }
    return cached;
}

namespace {
// A positive whole number from the environment, else the fallback.
qint64 positiveSetting(const char* variable, qint64 fallback) {
    bool ok = false;
    // Text such as "abc", "0", "-5" or a number too large for qint64 leaves ok false or the value
    // non-positive, so the fallback is used.
    const qint64 configured = qgetenv(variable).trimmed().toLongLong(&ok);
    return ok && configured > 0 ? configured : fallback;
}
int positiveMs(const char* variable, int fallback) {
    // A large value is clamped rather than wrapped: for example, 5000000000 becomes 2147483647.
    return static_cast<int>(qMin<qint64>(positiveSetting(variable, fallback), std::numeric_limits<int>::max()));
}
}  // namespace

int ApiSettings::transferTimeoutMs() { return positiveMs("EKYC_TRANSFER_TIMEOUT_MS", kDefaultTransferTimeoutMs); }

int ApiSettings::requestDeadlineMs() { return positiveMs("EKYC_REQUEST_DEADLINE_MS", kDefaultRequestDeadlineMs); }

int ApiSettings::uploadDeadlineMs() { return positiveMs("EKYC_UPLOAD_DEADLINE_MS", kDefaultUploadDeadlineMs); }

qint64 ApiSettings::maxAnswerBytes() { return positiveSetting("EKYC_MAX_ANSWER_BYTES", kDefaultMaxAnswerBytes); }

}  // namespace ekyc
