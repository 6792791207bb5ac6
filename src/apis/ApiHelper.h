#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <vector>
#include <qcoro/qcorotask.h>

namespace ekyc {

// What the back end answered, whatever the status.
struct ApiResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray bodyBytes;
    // The body as get and post decoded it for the envelope, kept so that the answer model is read
    // without parsing the body again; null after an upload, which does not decode.
    std::shared_ptr<const nlohmann::json> decodedBody;
    // The client has shown the server's own words for this answer (a "FAIL" envelope's message):
    // nothing said later of the same answer takes their place on screen.
    bool serverMessageShown = false;

    QString body() const { return QString::fromUtf8(bodyBytes); }
};

// Request headers in the order they are sent.
using HeaderList = std::vector<std::pair<QString, QString>>;

// The module's only HTTP client. Stateless: make a new one for each use. Transport errors
// throw ApiTransportError, undecodable answers JsonReadError (apis/models/JsonFields.h),
// unreadable upload files ApiFileError.
class ApiHelper {
public:
    // Base address for AppConfig's env: "dev", "pilot", anything else production.
    QString getUrl() const;
    // The token stored in AppData under "JWT" (a QString), or "".
    QString getJWT() const;
    HeaderList getHeader() const;
    HeaderList getHeaderFileUPload() const;

    QCoro::Task<ApiResponse> get(const QString& path) const;
    QCoro::Task<ApiResponse> getNoLog(const QString& path) const;
    QCoro::Task<ApiResponse> post(const QString& path, std::optional<QString> body = std::nullopt) const;
    // Multipart POST of one image: part "file", file name `name` + ".jpeg", type "file/jpeg".
    QCoro::Task<ApiResponse> upload(const QString& path, const QString& file, const QString& name) const;
    // Multipart POST of the liveness video: part "file", "liveness.mp4", type "file/mp4".
    QCoro::Task<ApiResponse> uploadVideo(const QString& file) const;

    // "MOBILE_YQM/ios" on iOS, "MOBILE_YQM/android" elsewhere; also the step-one "channel".
    static QString clientId();

    // Exchanges still waiting for their answer; an orderly shutdown lets them end first.
    static int requestsInFlight();

    static constexpr const char* kGenericError = "Đã có lỗi xảy ra vui lòng thử lại sau";
    static constexpr const char* kLivenessPath = "user-api/lead-auth/private/api/pid/liveness";
};

}  // namespace ekyc
