#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "platform/CameraService.h"

namespace ekyc {

// What a Linux video node answers to VIDIOC_QUERYCAP: the capabilities of the whole device and those of
// the node itself (zero from drivers that do not tell them apart).
struct V4l2NodeCapabilities {
    quint32 device = 0;
    quint32 node = 0;
};

// The machine's cameras read straight from the Linux video nodes, without Qt Multimedia and FFmpeg,
// giving the list Qt Multimedia's ffmpeg backend (Qt 6.4) gives: the folder's device entries whose
// names begin with "video", in name order ignoring case, that open for reading and answer as a video
// capture device with streaming whose node is not a metadata node. Each camera is named by its node's
// path, the id Qt Multimedia gives the same camera, so a controller finds it there; Qt reports no lens
// side for them (external). UI thread.
class V4l2CameraList {
public:
    // The capabilities of the node at `path`; none when it cannot be opened or is no video node.
    using Query = std::function<std::optional<V4l2NodeCapabilities>(const QByteArray& path)>;

    explicit V4l2CameraList(QString folder = QStringLiteral("/dev"), Query query = &queryNode);

    // Throws std::runtime_error when the folder cannot be read; a node that cannot be queried is no
    // camera.
    std::vector<CameraDescription> cameras() const;

    static bool isCamera(const V4l2NodeCapabilities& capabilities);
    // Opens the node for reading without blocking (a pipe of that name must not hang the start) and asks.
    static std::optional<V4l2NodeCapabilities> queryNode(const QByteArray& path);

private:
    QString folder_;
    Query query_;
};

}  // namespace ekyc
