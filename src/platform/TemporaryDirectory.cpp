#include "platform/TemporaryDirectory.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace ekyc {
namespace {

QTemporaryDir& folder() {
    // Removed by its destructor at exit; QTemporaryDir makes it with owner-only permissions.
    static QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("ekyc-XXXXXX")));
    return dir;
}

}  // namespace

QString TemporaryDirectory::path() {
    QTemporaryDir& dir = folder();
    if (!dir.isValid())
        throw std::runtime_error("cannot make the temporary folder: " + dir.errorString().toStdString());
    return dir.path();
}

QCoro::Task<QString> TemporaryDirectory::getTemporaryDirectory() { co_return path(); }

QString TemporaryDirectory::uniqueFilePath(const QString& prefix, const QString& suffix) {
    const QDir dir(path());
    for (;;) {
        const QString name = prefix + QString::number(QRandomGenerator::global()->generate64(), 36) + suffix;
        if (!QFile::exists(dir.filePath(name))) return dir.filePath(name);
    }
}

}  // namespace ekyc
