#pragma once
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace ekyc {

// The process's own temporary folder: made on first use under the system's temporary folder with a
// name that carries the process id ("ekyc-<pid>-" and a random part) and owner-only access, locked
// while the process runs, removed with everything in it when the process ends. Photos and videos of
// the customer wait here for their upload.
class TemporaryDirectory {
public:
    // The folder's path; throws std::runtime_error when it cannot be made.
    static QString path();
    // The platform's asynchronous look-up of the same folder.
    static QCoro::Task<QString> getTemporaryDirectory();
    // A path in the folder that no other file has: prefix, random part, suffix ("REC_…", ".mp4").
    static QString uniqueFilePath(const QString& prefix, const QString& suffix);

    // Runs with the path of each folder about to be emptied, once it is checked and held open.
    using BeforeEmptying = std::function<void(const QString& folder)>;

    // Removes what earlier runs left behind when they were killed or crashed: folders in `parent` (the
    // system's temporary folder when empty) named as above, owned by this user, neither locked by a
    // running process nor named after one; never this run's own. Symbolic links and files of the same
    // name are left alone. A folder is emptied through the handle it was checked by, never by its path,
    // so a folder swapped for a link in the meantime costs nothing outside it. Gives the number of
    // folders removed. `beforeEmptying` is for tests.
    static int removeLeftovers(const QString& parent = QString(), const BeforeEmptying& beforeEmptying = {});
};

}  // namespace ekyc
