#pragma once
#include <QString>
#include <QVariant>
#include <optional>
#include <qcoro/qcorotask.h>

namespace ekyc {

// The host's answer on channel "config", read member by member.
struct HostConfig {
    std::optional<QString> partnerCode, color, deviceType, logo, referralCode, campaignId, env;
    std::optional<double> logoRatio;
};

class HostConfigReader {
public:
    // Throws std::runtime_error when the answer is not a JSON object text or a text member has
    // another JSON type; nothing is half-read.
    static HostConfig parse(const QVariant& answer);

    // Asks the host ("config", "set_config") and reads the answer; prints the exchange.
    // None when the call or the reading fails (the failure is printed).
    static QCoro::Task<std::optional<HostConfig>> request();

    // Stores a read configuration in AppConfig.
    static void apply(const HostConfig& config);
};

}  // namespace ekyc
