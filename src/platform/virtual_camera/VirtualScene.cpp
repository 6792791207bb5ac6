/*
 * Builds the scene's list of sources from comma-separated paths and moves between its entries,
 * announcing each choice through changed. fromPath expands folders to their playable files in name
 * order, keeps listed files as they are, drops repeats, and throws for an entry that yields
 * nothing.
 */
#include "platform/virtual_camera/VirtualScene.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "platform/virtual_camera/FrameSource.h"

namespace ekyc {

VirtualScene::VirtualScene(QStringList sources) : sources_(std::move(sources)) {}

std::shared_ptr<VirtualScene> VirtualScene::fromPath(const QString& paths) {
    QStringList sources;
    // SkipEmptyParts drops the empty entries that doubled or trailing commas would make.
    for (const QString& path : paths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QFileInfo info(path);
        QStringList found;
        if (info.isDir()) {
            for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                if (FrameSource::isVideo(file.filePath()) || FrameSource::isPicture(file.filePath()))
                    found << file.absoluteFilePath();
        } else if (info.isFile()) {
            // A file named directly is not checked with isVideo or isPicture; only the contents of
            // folders are filtered.
            found << info.absoluteFilePath();
        }
        if (found.isEmpty()) throw std::runtime_error("no pictures or videos at " + path.toStdString());
        for (const QString& source : found)
            if (!sources.contains(source)) sources << source;
    }
    if (sources.isEmpty()) throw std::runtime_error("no pictures or videos at \"" + paths.toStdString() + "\"");
    return std::make_shared<VirtualScene>(sources);
}

void VirtualScene::show(int index) {
    // With no sources, index_ stays as it is and nothing is emitted.
    if (sources_.isEmpty()) return;
    const int count = static_cast<int>(sources_.size());
    // The second modulo maps negative indices as well; with 3 sources, -1 gives ((-1 % 3) + 3) % 3
    // = 2, and 4 gives 1.
    index_ = ((index % count) + count) % count;
    emit changed(current());
}

}  // namespace ekyc
