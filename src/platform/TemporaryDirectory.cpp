#include "platform/TemporaryDirectory.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// A folder's own subfolders go this deep at most (the run writes files at its top).
constexpr int kDeepestFolder = 16;

// The names in the folder held by `folder`, but "." and "..".
bool listNames(int folder, std::vector<std::string>& names) {
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return false;
    }
    ::rewinddir(listing);
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    return complete;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the entry `name` of `parent` when it still is the folder held by `folder`.
bool removeFolderEntry(int parent, const std::string& name, int folder) {
    struct stat held {}, named {};
    if (::fstat(folder, &held) != 0 || ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(held, named))
        return false;
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// Empties the folder held by `folder`: every entry is opened or removed relative to the handle of the
// folder that holds it, a link is removed and never followed, and no path is walked, so a folder renamed
// or swapped for a link while this runs leads nowhere outside.
bool emptyFolder(int folder, const QString& shownPath, int depth, const TemporaryDirectory::BeforeEmptying& hook) {
    if (hook) hook(shownPath);
    std::vector<std::string> names;
    if (!listNames(folder, names)) return false;
    bool emptied = true;
    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = emptied && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            emptied = (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) && emptied;
            continue;
        }
        const int child = depth < kDeepestFolder
                              ? ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                              : -1;
        if (child < 0) {
            emptied = false;
            continue;
        }
        const QString childPath = shownPath + QLatin1Char('/') + QFile::decodeName(name.c_str());
        emptied = emptyFolder(child, childPath, depth + 1, hook) && removeFolderEntry(folder, name, child) && emptied;
        ::close(child);
    }
    return emptied;
}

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

int TemporaryDirectory::removeLeftovers(const QString& parent, const BeforeEmptying& beforeEmptying) {
    const QString where = parent.isEmpty() ? QDir::tempPath() : parent;
    const int parentFolder = ::open(QFile::encodeName(where).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFolder < 0) return 0;
    std::vector<std::string> names;
    listNames(parentFolder, names);
    int removed = 0;
    for (const std::string& name : names) {
        const QRegularExpressionMatch match = folderName().match(QFile::decodeName(name.c_str()));
        if (!match.hasMatch()) continue;
        bool numberOk = false;
        const qint64 pid = match.captured(1).toLongLong(&numberOk);
        if (!numberOk || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        // Everything from here on goes through this handle: a link or a file of the name does not open.
        const int folder = ::openat(parentFolder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        struct stat info {};
        // Its run holds the lock while alive (this run's own folder included). A run that has just made
        // its folder has not locked it yet, but still runs under the number in the name; an earlier run
        // under this process's number has ended.
        if (::fstat(folder, &info) == 0 && info.st_uid == ::geteuid() && ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
            const bool running = pid != ::getpid() && processRuns(static_cast<pid_t>(pid));
            const QString path = QDir(where).filePath(QFile::decodeName(name.c_str()));
            if (!running && emptyFolder(folder, path, 0, beforeEmptying) &&
                removeFolderEntry(parentFolder, name, folder))
                ++removed;
        }
        ::close(folder);
    }
    ::close(parentFolder);
    return removed;
}

}  // namespace ekyc
