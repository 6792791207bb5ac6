#include "platform/virtual_camera/VirtualScene.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "platform/virtual_camera/FrameSource.h"

namespace ekyc {

VirtualScene::VirtualScene(QStringList sources) : sources_(std::move(sources)) {}

std::shared_ptr<VirtualScene> VirtualScene::fromPath(const QString& path) {
    const QFileInfo info(path);
    QStringList sources;
    if (info.isDir()) {
        for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files, QDir::Name))
            if (FrameSource::isPicture(file.filePath()) || FrameSource::isVideo(file.filePath()))
                sources << file.absoluteFilePath();
    } else if (info.isFile()) {
        sources << info.absoluteFilePath();
    }
    if (sources.isEmpty()) throw std::runtime_error("no pictures or videos at " + path.toStdString());
    return std::make_shared<VirtualScene>(sources);
}

void VirtualScene::show(int index) {
    if (sources_.isEmpty()) return;
    const int count = static_cast<int>(sources_.size());
    index_ = ((index % count) + count) % count;
    emit changed(current());
}

}  // namespace ekyc
