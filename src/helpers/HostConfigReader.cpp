/*
 * Reads the host's configuration answer, which must be a QVariant holding text that parses as a
 * JSON object, into optional fields for each known member. request asks the host over channel
 * "config" and turns any exception into an empty result. apply hands the fields to AppConfig.
 */
#include "helpers/HostConfigReader.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "helpers/app_config.h"
#include "platform/Console.h"
#include "platform/MethodChannel.h"

namespace ekyc {
namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> readText(const Json& object, const char* key) {
    auto it = object.find(key);
    // A missing member and an explicit JSON null both read as absent.
    if (it == object.end() || it->is_null()) return std::nullopt;
    // A member of another type throws, which aborts the whole parse and leaves no partial result.
    if (!it->is_string())
        throw std::runtime_error(std::string("type '") + it->type_name() + "' is not a subtype of type 'String?' (" +
                                 key + ")");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<double> readRatio(const Json& object) {
    auto it = object.find("logo_ratio");
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_number_float()) return it->get<double>();
    // Integers widen to double, so 2 gives 2.0.
    if (it->is_number_integer()) return static_cast<double>(it->get<std::int64_t>());
    if (it->is_number_unsigned()) return static_cast<double>(it->get<std::uint64_t>());
    // Any other JSON type, such as a string or a boolean, gives 1.0 instead of throwing.
    return 1.0;
}

}  // namespace

HostConfig HostConfigReader::parse(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QString) throw std::runtime_error("the configuration answer is not a text");
    // nlohmann's exceptions derive from std::exception, so request's catch also covers malformed
    // JSON.
    const Json object = Json::parse(answer.toString().toStdString());  // throws parse_error
    if (!object.is_object()) throw std::runtime_error("the configuration answer is not a JSON object");
    HostConfig config;
    config.partnerCode = readText(object, "partner_code");
    config.color = readText(object, "color");
    config.deviceType = readText(object, "device_type");
    config.logo = readText(object, "logo");
    config.referralCode = readText(object, "referral_code");
    config.campaignId = readText(object, "campaign_id");
    config.logoRatio = readRatio(object);
    config.env = readText(object, "env");
    return config;
}

QCoro::Task<std::optional<HostConfig>> HostConfigReader::request() {
    Console::print(QStringLiteral("EKYC SET-CONFIG start version 1.0.4"));
    try {
        // Named locals: g++ 12 mishandles temporaries that live across a co_await.
        MethodChannel channel(QStringLiteral("config"));
        QCoro::Task<QVariant> call = channel.invokeMethod(QStringLiteral("set_config"));
        const QVariant answer = co_await call;
        Console::print(QStringLiteral("SET-CONFIG result ") + answer.toString());
        // parse runs inside the try, so its failures end in the same printed failure and empty
        // result.
        co_return parse(answer);
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

void HostConfigReader::apply(const HostConfig& c) {
    AppConfig::instance().setConfig(c.logo, c.color, c.deviceType, c.partnerCode, c.referralCode, c.campaignId,
                                    c.logoRatio, c.env);
}

}  // namespace ekyc
