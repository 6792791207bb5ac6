#pragma once
#include <QColor>
#include <QString>
#include <memory>
#include <optional>

#include "platform/BuildContext.h"
#include "platform/CameraService.h"

namespace ekyc {

// The host's configuration, the root build context and the brand colour, for the whole run.
class AppConfig {
public:
    static AppConfig& instance();

    void setConfig(std::optional<QString> logo, std::optional<QString> color, std::optional<QString> deviceType,
                   std::optional<QString> partnerCode, std::optional<QString> referralCode,
                   std::optional<QString> campaignId, std::optional<double> logoRatio, std::optional<QString> env);

    const std::optional<QString>& logo() const { return logo_; }
    const std::optional<QString>& color() const { return color_; }
    const std::optional<QString>& deviceType() const { return deviceType_; }
    const std::optional<QString>& partnerCode() const { return partnerCode_; }
    const std::optional<QString>& referralCode() const { return referralCode_; }
    const std::optional<QString>& campaignId() const { return campaignId_; }
    const std::optional<double>& logoRatio() const { return logoRatio_; }
    const std::optional<QString>& env() const { return env_; }

    // The brand colour; Material green when absent or unreadable.
    QColor getColor() const;

    void setBuildContext(const BuildContext& context) { buildContext_ = context; }
    // Throws std::logic_error before the home has been built.
    const BuildContext& getBuildContext() const;

    // The camera service the controllers come from (set by the root of the screen tree).
    void setCameraService(CameraService* service) { cameraService_ = service; }
    // A new, not yet initialised controller for `camera`, audio off: on iOS the high preset when the
    // screen has a bottom inset and the medium one otherwise, the high preset elsewhere. Throws
    // CameraException when there is no camera service.
    std::shared_ptr<CameraController> getCameraController(const CameraDescription& camera) const;

    // The partner logo used when the host gives none (deployment setting EKYC_DEFAULT_LOGO_URL).
    static QString defaultLogoUrl();

private:
    AppConfig() = default;

    std::optional<QString> logo_, color_, deviceType_, partnerCode_, referralCode_, campaignId_, env_;
    std::optional<double> logoRatio_;
    BuildContext buildContext_;
    CameraService* cameraService_ = nullptr;
};

// Formats a double the way the app's console prints numbers (2.0, 1.5, 0.1).
QString formatDouble(double value);

}  // namespace ekyc
