#include "apis/ApiHelper.h"

#include <QFile>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <memory>

#include "apis/ApiError.h"
#include "apis/ApiSettings.h"
#include "apis/Exchange.h"
#include "apis/MultipartBody.h"
#include "apis/SecretMask.h"
#include "apis/models/JsonFields.h"
#include "apis/models/response/BaseResponseModel.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "helpers/app_data.h"
#include "platform/CallOwner.h"
#include "platform/Console.h"
#include "platform/Platform.h"

namespace ekyc {
namespace {

const QString kRequestTag = QStringLiteral("API_REQUEST: ");
const QString kResponseTag = QStringLiteral("API_RESPONSE: ");

// A body stops a little short of the console's bound, so that its tag and the note of what was left
// out share its line; masking comes before the cut, and no masked copy of a long answer is made whole.
// The bound is counted as the console prints it, so the console never cuts the line a second time and
// the note counts the answer's own characters.
constexpr qsizetype kPrintedBodyChars = Console::kMaxLineChars - 128;

void printBody(const QString& tag, const QString& body) {
    Console::print(tag + SecretMask::body(body, kPrintedBodyChars));
}

// A header value cannot carry a line break; one from the configuration must not add headers.
// An empty value is still sent (a null one would drop the header).
QByteArray headerValue(const QString& value) {
    QByteArray bytes = value.toUtf8();
    bytes.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return bytes.isNull() ? QByteArray("") : bytes;
}

// `contentType`, when given, replaces the table's value in its place (the multipart boundary).
QNetworkRequest makeRequest(const QString& address, const HeaderList& headers,
                            const std::optional<QByteArray>& contentType = std::nullopt) {
    QUrl url(address);
    // Qt's HTTP layer sends a path that starts with "//" with one slash less; the confirmation
    // paths rely on the doubled slash reaching the server, so one more is put in front.
    if (url.path().startsWith(QLatin1String("//"))) url.setPath(QLatin1Char('/') + url.path());
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) {
        const bool replaced = contentType && name == QLatin1String("Content-Type");
        request.setRawHeader(name.toUtf8(), replaced ? *contentType : headerValue(value));
    }
    request.setTransferTimeout(ApiSettings::transferTimeoutMs());
    // HTTP/1.1 keeps the header names as written. A redirect is handed back as the answer it is: following
    // it would send the request a second time, to another address.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (url.scheme() == QLatin1String("https")) {
        // Built here on the UI thread, which also loads the TLS backend outside the network thread.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        const QList<QSslCertificate> extraCa = ApiSettings::extraCaCertificates();
        if (!extraCa.isEmpty()) ssl.addCaCertificates(extraCa);
        request.setSslConfiguration(ssl);
    }
    return request;
}

ExchangeLimits jsonLimits() { return {ApiSettings::maxAnswerBytes(), ApiSettings::requestDeadlineMs()}; }

BaseResponseModel readEnvelope(ApiResponse& response) {
    response.decodedBody = std::make_shared<const Json>(decodeJsonObject(response.bodyBytes));
    return BaseResponseModel::fromJson(*response.decodedBody);
}

// The server's own words in red. An empty message tells the customer nothing, so it leaves its place
// to what the caller says of the answer.
void showServerMessage(ApiResponse& response, const QString& message) {
    ToastHelper::showError(message);
    response.serverMessageShown = !message.isEmpty();
}

QCoro::Task<ApiResponse> sendGet(QString path, bool logAnswer) {
    const CallOwner owner = CallOwner::current();
    const ApiHelper api;
    const QString address = api.getUrl() + path;
    const QNetworkRequest request = makeRequest(address, api.getHeader());
    Console::print(kRequestTag + SecretMask::url(address));
    const ExchangeLimits limits = jsonLimits();
    const QByteArray verb = "GET", noBody;
    QCoro::Task<ApiResponse> sending = exchange(request, verb, noBody, limits);
    ApiResponse response = co_await std::move(sending);
    if (owner.isGone()) throw ScreenGone();
    if (logAnswer) printBody(kResponseTag, response.body());
    const BaseResponseModel envelope = readEnvelope(response);
    if (envelope.status == QLatin1String("FAIL")) showServerMessage(response, envelope.message);
    co_return response;
}

QCoro::Task<ApiResponse> sendPost(QString path, std::optional<QString> body) {
    const CallOwner owner = CallOwner::current();
    const ApiHelper api;
    const QString address = api.getUrl() + path;
    const QNetworkRequest request = makeRequest(address, api.getHeader());
    Console::print(kRequestTag + SecretMask::url(address));
    if (body) printBody(kRequestTag, *body);
    // No conditional expression here: inside a coroutine GCC 12 destroys its temporary twice, which
    // frees the body's buffer while the request still reads it.
    QByteArray payload;
    if (body) payload = body->toUtf8();
    const ExchangeLimits limits = jsonLimits();
    const QByteArray verb = "POST";
    QCoro::Task<ApiResponse> sending = exchange(request, verb, payload, limits);
    ApiResponse response = co_await std::move(sending);
    if (owner.isGone()) throw ScreenGone();
    const BaseResponseModel envelope = readEnvelope(response);
    printBody(kResponseTag, response.body());
    Console::print(kResponseTag + SecretMask::body(envelope.message, kPrintedBodyChars));
    if (response.statusCode != 200)
        ToastHelper::showError(QString::fromUtf8(ApiHelper::kGenericError));
    else if (envelope.status == QLatin1String("FAIL"))
        showServerMessage(response, envelope.message);
    co_return response;
}

QCoro::Task<ApiResponse> sendFile(QString path, QString file, QString fileName, QString contentType) {
    const CallOwner owner = CallOwner::current();
    const ApiHelper api;
    const QString address = api.getUrl() + path;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        throw ApiFileError(QStringLiteral("cannot read %1: %2").arg(file, source.errorString()).toStdString());
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw ApiFileError(QStringLiteral("cannot read %1: %2").arg(file, source.errorString()).toStdString());

    const MultipartBody multipart = MultipartBody::filePart(QStringLiteral("file"), fileName, contentType, bytes);
    // Never a bare "multipart/form-data": the type states the boundary the body uses.
    const QNetworkRequest request = makeRequest(address, api.getHeaderFileUPload(), multipart.contentType);
    const ExchangeLimits limits{ApiSettings::maxAnswerBytes(), ApiSettings::uploadDeadlineMs()};
    const QByteArray verb = "POST";
    QCoro::Task<ApiResponse> sending = exchange(request, verb, multipart.bytes, limits);
    ApiResponse response = co_await std::move(sending);
    if (owner.isGone()) throw ScreenGone();
    printBody(kResponseTag, response.body());
    if (response.statusCode != 200) ToastHelper::showError(QString::fromUtf8(ApiHelper::kGenericError));
    co_return response;
}

HeaderList buildHeaders(const QString& contentType, const QString& token) {
    const AppConfig& config = AppConfig::instance();
    const QString partnerCode = config.partnerCode().value_or(QString());
    const QString campaignCode = config.campaignId().value_or(QString());
    const QString deviceType = config.deviceType().value_or(QStringLiteral("MOBILE"));
    if (token.isEmpty()) {
        return {{"Content-Type", contentType}, {"clientId", ApiHelper::clientId()}, {"partnerCode", partnerCode},
                {"campaignCode", campaignCode}, {"lang", "vi"},    {"channel", "SDK"},
                {"deviceType", deviceType}};
    }
    return {{"Content-Type", contentType}, {"clientId", ApiHelper::clientId()}, {"partnerCode", partnerCode},
            {"campaignCode", campaignCode}, {"deviceType", deviceType},       {"lang", "vi"},
            {"channel", "SDK"},             {"Authorization", QStringLiteral("Bearer ") + token}};
}

}  // namespace

int ApiHelper::requestsInFlight() { return exchangesInFlight(); }

QString ApiHelper::clientId() {
    return Platform::isIOS() ? QStringLiteral("MOBILE_YQM/ios") : QStringLiteral("MOBILE_YQM/android");
}

QString ApiHelper::getUrl() const {
    const QString env = AppConfig::instance().env().value_or(QString());
    if (env == QLatin1String("dev")) return ApiSettings::baseUrl(ApiSettings::Environment::dev);
    if (env == QLatin1String("pilot")) return ApiSettings::baseUrl(ApiSettings::Environment::pilot);
    return ApiSettings::baseUrl(ApiSettings::Environment::prod);
}

QString ApiHelper::getJWT() const { return AppData::instance().getValue<QString>(QStringLiteral("JWT")).value_or(QString()); }

HeaderList ApiHelper::getHeader() const { return buildHeaders(QStringLiteral("application/json"), getJWT()); }

HeaderList ApiHelper::getHeaderFileUPload() const {
    return buildHeaders(QStringLiteral("multipart/form-data"), getJWT());
}

QCoro::Task<ApiResponse> ApiHelper::get(const QString& path) const { return sendGet(path, true); }

QCoro::Task<ApiResponse> ApiHelper::getNoLog(const QString& path) const { return sendGet(path, false); }

QCoro::Task<ApiResponse> ApiHelper::post(const QString& path, std::optional<QString> body) const {
    return sendPost(path, std::move(body));
}

QCoro::Task<ApiResponse> ApiHelper::upload(const QString& path, const QString& file, const QString& name) const {
    return sendFile(path, file, name + QStringLiteral(".jpeg"), QStringLiteral("file/jpeg"));
}

QCoro::Task<ApiResponse> ApiHelper::uploadVideo(const QString& file) const {
    return sendFile(QString::fromLatin1(kLivenessPath), file, QStringLiteral("liveness.mp4"), QStringLiteral("file/mp4"));
}

}  // namespace ekyc
