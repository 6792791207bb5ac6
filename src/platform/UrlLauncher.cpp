/*
 * Opens only a valid, absolute address through the desktop's handler.
 */
#include "platform/UrlLauncher.h"

#include <QDesktopServices>

namespace ekyc {

bool UrlLauncher::launch(const QUrl& url) { return url.isValid() && !url.isRelative() && QDesktopServices::openUrl(url); }

}  // namespace ekyc
