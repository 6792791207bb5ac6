/*
 * Builds asset file paths under EKYC_ASSET_ROOT or the built-in default root. For example,
 * "./logo.png" becomes root/assets/logo.png.
 */
#include "platform/Assets.h"

#include <QDir>

namespace ekyc {

QString Assets::root() {
    const QByteArray env = qgetenv("EKYC_ASSET_ROOT");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QStringLiteral(EKYC_DEFAULT_ASSET_ROOT);
}

QString Assets::path(const QString& name) {
    QString relative = name;
    while (relative.startsWith(QLatin1String("./"))) relative.remove(0, 2);
    // A name already under assets/ is not prefixed twice.
    if (!relative.startsWith(QLatin1String("assets/"))) relative.prepend(QLatin1String("assets/"));
    return QDir(root()).filePath(relative);
}

}  // namespace ekyc
