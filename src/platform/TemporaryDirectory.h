#pragma once
#include <QString>
#include <qcoro/qcorotask.h>

namespace ekyc {

// The process's own temporary folder: made on first use under the system's temporary folder with a
// random name and owner-only access, removed with everything in it when the process ends. Photos
// and videos of the customer wait here for their upload.
class TemporaryDirectory {
public:
    // The folder's path; throws std::runtime_error when it cannot be made.
    static QString path();
    // The platform's asynchronous look-up of the same folder.
    static QCoro::Task<QString> getTemporaryDirectory();
    // A path in the folder that no other file has: prefix, random part, suffix ("REC_…", ".mp4").
    static QString uniqueFilePath(const QString& prefix, const QString& suffix);
};

}  // namespace ekyc
