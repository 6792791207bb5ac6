// flow_strip OUT_DIR WIDTH PICTURE...: writes each picture scaled to WIDTH pixels wide (smoothly,
// keeping its shape) into OUT_DIR under its own file name.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

// Takes an output directory, a positive width and one or more picture paths; bad arguments print
// usage and exit 2. It creates the directory if needed. It then reads each picture in order,
// scales it to the width with smooth filtering (height follows the aspect ratio), converts it to
// 24-bit RGB and saves it under its own file name. The first directory, read or write failure
// stops it with exit 1.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int width = args.size() > 2 ? args[2].toInt(&ok) : 0;
    if (args.size() < 4 || !ok || width <= 0) {
        std::fprintf(stderr, "usage: flow_strip OUT_DIR WIDTH PICTURE...\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    for (const QString& path : args.mid(3)) {
        const QImage picture(path);
        if (picture.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QString target = out.filePath(QFileInfo(path).fileName());
        if (!picture.scaledToWidth(width, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888).save(target)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
