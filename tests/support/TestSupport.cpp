#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "platform/Console.h"

namespace ekyc::test {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(EKYC_SCREENSHOT_DIR);
    const QString path = QStringLiteral(EKYC_SCREENSHOT_DIR) + "/" + name + ".png";
    widget->grab().save(path);
    return path;
}

ConsoleCapture::ConsoleCapture() {
    Console::setSink([this](const QString& line) { lines_ << line; });
}

ConsoleCapture::~ConsoleCapture() { Console::setSink(nullptr); }

bool ConsoleCapture::contains(const QString& text) const {
    for (const auto& line : lines_)
        if (line.contains(text)) return true;
    return false;
}

}  // namespace ekyc::test
