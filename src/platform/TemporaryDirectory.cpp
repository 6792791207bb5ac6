#include "platform/TemporaryDirectory.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ekyc {
namespace {

const QRegularExpression& folderName() {
    // QTemporaryDir puts letters and digits in place of the six X.
    static const QRegularExpression name(QStringLiteral("^ekyc-(\\d+)-[A-Za-z0-9]{6}$"));
    return name;
}

// A folder held with an exclusive lock on it: the lock tells other runs that this one is alive.
int lockFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// This run's folder, locked while the run lasts.
struct Folder {
    Folder()
        : dir(QDir(QDir::tempPath())
                  .filePath(QStringLiteral("ekyc-%1-XXXXXX").arg(static_cast<qint64>(::getpid())))),
          lock(dir.isValid() ? lockFolder(dir.path()) : -1) {}
    // The lock goes first, then the folder with its contents.
    ~Folder() {
        if (lock >= 0) ::close(lock);
    }

    QTemporaryDir dir;  // made with owner-only permissions, removed when destroyed
    int lock;
};

Folder& folder() {
    static Folder folder;
    return folder;
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

QString TemporaryDirectory::path() {
    QTemporaryDir& dir = folder().dir;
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

int TemporaryDirectory::removeLeftovers(const QString& parent) {
    const QDir where(parent.isEmpty() ? QDir::tempPath() : parent);
    int removed = 0;
    for (const QString& name : where.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = folderName().match(name);
        if (!match.hasMatch()) continue;
        const QString path = where.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        bool numberOk = false;
        const qint64 pid = match.captured(1).toLongLong(&numberOk);
        if (!numberOk || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        // Its run holds the lock while alive (this run's own folder included). A run that has just made
        // its folder has not locked it yet, but still runs under the number in the name; an earlier run
        // under this process's number has ended.
        const int lock = lockFolder(path);
        if (lock < 0) continue;
        const bool running = pid != ::getpid() && processRuns(static_cast<pid_t>(pid));
        if (!running && QDir(path).removeRecursively()) ++removed;
        ::close(lock);
    }
    return removed;
}

}  // namespace ekyc
