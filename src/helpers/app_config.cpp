/*
 * Holds the app-wide configuration in a single static instance. setConfig replaces every field at
 * once, substituting a default logo, and prints a summary. getColor turns the stored colour text
 * into a QColor, falling back to a fixed green. getCameraController picks a resolution preset by
 * platform and inset before asking the camera service for a controller. formatDouble writes a
 * double as text that always shows a decimal point or an exponent.
 */
#include "helpers/app_config.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "platform/Platform.h"

namespace ekyc {
namespace {
const QColor kMaterialGreen = QColor::fromRgba(0xFF4CAF50);

QString orNull(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
}  // namespace

AppConfig& AppConfig::instance() {
    // The function-local static is created on the first call, and every later call returns the
    // same object.
    static AppConfig config;
    return config;
}

QString AppConfig::defaultLogoUrl() {
    const QByteArray configured = qgetenv("EKYC_DEFAULT_LOGO_URL");
    // A non-empty environment variable takes precedence over the built-in default.
    if (!configured.isEmpty()) return QString::fromUtf8(configured);
    return QStringLiteral("https://media.ekyc-bank.vn/partner/default-logo.png");
}

void AppConfig::setConfig(std::optional<QString> logo, std::optional<QString> color, std::optional<QString> deviceType,
                          std::optional<QString> partnerCode, std::optional<QString> referralCode,
                          std::optional<QString> campaignId, std::optional<double> logoRatio,
                          std::optional<QString> env) {
    // Only the prefix is tested: anything that does not start with "http" gets the default logo.
    logo_ = (logo && logo->startsWith(QLatin1String("http"))) ? *logo : defaultLogoUrl();
    color_ = std::move(color);
    deviceType_ = std::move(deviceType);
    partnerCode_ = std::move(partnerCode);
    referralCode_ = std::move(referralCode);
    campaignId_ = std::move(campaignId);
    logoRatio_ = logoRatio;
    env_ = std::move(env);

    // The summary shows the logo after substitution, and every absent value prints as null.
    const std::pair<const char*, QString> values[] = {
        {"_logo", orNull(logo_)},
        {"_color", orNull(color_)},
        {"_deviceType", orNull(deviceType_)},
        {"_partnerCode", orNull(partnerCode_)},
        {"_referralCode", orNull(referralCode_)},
        {"_campaignId", orNull(campaignId_)},
        {"_logoRatio", logoRatio_ ? formatDouble(*logoRatio_) : QStringLiteral("null")},
        {"_env", orNull(env_)},
    };
    QStringList summary{QStringLiteral("SET-CONFIG")};
    for (const auto& [label, value] : values) summary << QStringLiteral("    ") + QLatin1String(label) + " = " + value + ";";
    summary << QStringLiteral("    ");
    Console::printLines(summary);
}

QColor AppConfig::getColor() const {
    if (!color_) return kMaterialGreen;
    QString hex = *color_;
    hex.remove(QLatin1Char('#'));
    // Every '#' is removed first, so "#336699" becomes "336699" and then the opaque "FF336699".
    if (hex.size() == 6) hex.prepend(QLatin1String("FF"));
    // Lengths other than 6 or 8 fall back silently, without the message printed for bad digits.
    if (hex.size() != 8) return kMaterialGreen;
    bool allHex = true;
    // isxdigit is defined for byte values only.
    for (QChar c : hex) allHex = allHex && c.unicode() < 128 && std::isxdigit(static_cast<unsigned char>(c.unicode()));
    if (!allHex) {
        Console::printLines({QStringLiteral("FormatException: Invalid radix-16 number (at character 1)"), hex});
        return kMaterialGreen;
    }
    // Eight hex digits are read as alpha, red, green, blue and always fit in an unsigned int.
    return QColor::fromRgba(hex.toUInt(nullptr, 16));
}

const BuildContext& AppConfig::getBuildContext() const {
    // Callers must wait until a build context has been stored; reading it earlier throws.
    if (!buildContext_.isValid()) throw std::logic_error("the root build context is read before the home was built");
    return buildContext_;
}

std::shared_ptr<CameraController> AppConfig::getCameraController(const CameraDescription& camera) const {
    if (!cameraService_) throw CameraException(QStringLiteral("noCameraService"), QStringLiteral("no camera service"));
    ResolutionPreset preset = ResolutionPreset::high;
    if (Platform::isIOS()) {
        const double inset = getBuildContext().bottomInset();
        // On iOS only a positive bottom inset keeps the high preset; other platforms always use
        // high.
        preset = inset > 0 ? ResolutionPreset::high : ResolutionPreset::medium;  // NaN: medium
    }
    return cameraService_->createController(camera, preset, false);
}

QString formatDouble(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    // to_chars writes the shortest text that reads back to the same double, which fits well within
    // 64 characters.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
    // 2.0 prints as "2" and becomes "2.0"; 1e21 prints as "1e+21" and is left as it is.
    if (!text.contains('.') && !text.contains('e')) text += QStringLiteral(".0");
    return text;
}

}  // namespace ekyc
