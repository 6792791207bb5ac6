/*
 * Shows the partner logo at the top of a page, sized from the screen width. The size query, show
 * and reload all call build, which does its work once: after it sets height_ it returns early. It
 * creates the NetworkImage child, whose loaded signal places the logo again.
 */
#include "components/EKycBanner.h"

#include "components/EKycScreen.h"
#include "helpers/app_config.h"
#include "platform/NetworkImage.h"

namespace ekyc {

EKycBanner::EKycBanner(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EKycBanner::build() const {
    // A non-zero height means the logo is already built. With no logo configured the height stays
    // 0, and later calls try again.
    if (height_ != 0) return;
    const AppConfig& config = AppConfig::instance();
    if (!config.logo() || config.logo()->isEmpty()) return;
    const double ratio = config.logoRatio() && *config.logoRatio() > 0 ? *config.logoRatio() : 3.0;
    // Example: a 360-px screen and ratio 3 give 120 + 8 = 128 px, and placeLogo gives the logo 120
    // of them.
    height_ = ekycScreenWidth(this) / ratio + 8;
    auto* self = const_cast<EKycBanner*>(this);
    logo_ = new NetworkImage(QUrl(*config.logo()), 0, self);
    logo_->setObjectName(QStringLiteral("logo"));
    logo_->show();
    connect(logo_, &NetworkImage::loaded, self, &EKycBanner::placeLogo);
}

void EKycBanner::reload() {
    build();
    updateGeometry();
    placeLogo();
}

QSize EKycBanner::sizeHint() const {
    build();
    return {ekycScreenWidth(this), qCeil(height_)};
}

void EKycBanner::showEvent(QShowEvent* event) {
    build();
    updateGeometry();
    placeLogo();
    QWidget::showEvent(event);
}

void EKycBanner::resizeEvent(QResizeEvent* event) {
    placeLogo();
    QWidget::resizeEvent(event);
}

void EKycBanner::placeLogo() {
    // The logo takes the box above the 8-px bottom padding and centres itself in it.
    if (logo_) logo_->setGeometry(0, 0, width(), qMax(0, qRound(height_) - 8));
}

}  // namespace ekyc
