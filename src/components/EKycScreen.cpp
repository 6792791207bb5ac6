/*
 * Resolves a width in order: the widget's top-level RootWindow, then the app config's build
 * context, then the default size if that lookup throws std::logic_error.
 */
#include "components/EKycScreen.h"

#include <stdexcept>

#include "helpers/app_config.h"
#include "platform/RootWindow.h"

namespace ekyc {

int ekycScreenWidth(const QWidget* widget) {
    if (widget) {
        if (const auto* root = qobject_cast<const RootWindow*>(widget->window())) return root->width();
    }
    try {
        return AppConfig::instance().getBuildContext().screenSize().width();
    } catch (const std::logic_error&) {
        return RootWindow::kDefaultSize.width();
    }
}

}  // namespace ekyc
