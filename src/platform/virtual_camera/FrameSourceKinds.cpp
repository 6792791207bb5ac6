// What a virtual camera can play, told by the file name. Part of the module itself rather than of the
// camera library: the host checks its virtual scene with these at start, before any camera is needed.
#include <QFileInfo>
#include <QImageReader>

#include "platform/virtual_camera/FrameSource.h"

namespace ekyc {

bool FrameSource::isPicture(const QString& path) {
    // Qt reads these itself; asking for every supported format loads all image plugins, a few
    // milliseconds of a start with a folder of pictures.
    static const QByteArrayList kBuiltIn = {"png", "bmp", "pbm", "pgm", "ppm", "xbm", "xpm"};
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return kBuiltIn.contains(suffix) || QImageReader::supportedImageFormats().contains(suffix);
}

bool FrameSource::isVideo(const QString& path) {
    static const QStringList kVideo = {"mp4", "mov", "m4v", "mkv", "webm", "avi"};
    return kVideo.contains(QFileInfo(path).suffix().toLower());
}

}  // namespace ekyc
