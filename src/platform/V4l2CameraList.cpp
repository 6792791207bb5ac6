#include "platform/V4l2CameraList.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace ekyc {

V4l2CameraList::V4l2CameraList(QString folder, Query query) : folder_(std::move(folder)), query_(std::move(query)) {}

std::vector<CameraDescription> V4l2CameraList::cameras() const {
    // QDir lists an unreadable folder as empty: that is an error of the listing, said as such.
    if (DIR* folder = ::opendir(QFile::encodeName(folder_).constData())) {
        ::closedir(folder);
    } else {
        const int error = errno;
        throw std::runtime_error("cannot read " + folder_.toStdString() + ": " +
                                 std::generic_category().message(error));
    }
    // Device entries only (no plain files, no folders), ordered as Qt Multimedia orders them.
    const QDir dir(folder_);
    std::vector<CameraDescription> cameras;
    for (const QString& entry : dir.entryList(QDir::System, QDir::Name | QDir::IgnoreCase)) {
        if (!entry.startsWith(QLatin1String("video"))) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        const std::optional<V4l2NodeCapabilities> capabilities = query_(path);
        if (capabilities && isCamera(*capabilities))
            cameras.push_back({QString::fromUtf8(path), CameraLensDirection::external, 0});
    }
    return cameras;
}

bool V4l2CameraList::isCamera(const V4l2NodeCapabilities& capabilities) {
    // A webcam's metadata node belongs to a capture device too: only the node's own capabilities tell
    // it apart. Capture and streaming are asked of the whole device, as Qt Multimedia asks them.
    if (capabilities.node & V4L2_CAP_META_CAPTURE) return false;
    constexpr quint32 kCapture = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    return (capabilities.device & kCapture) == kCapture;
}

std::optional<V4l2NodeCapabilities> V4l2CameraList::queryNode(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    v4l2_capability answer{};
    int result = 0;
    do {
        result = ::ioctl(fd, VIDIOC_QUERYCAP, &answer);
    } while (result < 0 && errno == EINTR);
    ::close(fd);
    if (result < 0) return std::nullopt;
    return V4l2NodeCapabilities{answer.capabilities, answer.device_caps};
}

}  // namespace ekyc
