/*
 * Helpers shared by the screen tests: a polling wait that keeps the Qt event loop running, the
 * location of a link inside a label's rich text, a repeatable patterned image, saved screenshots,
 * and a capture of console lines.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QElapsedTimer>
#include <QThread>

#include "platform/Console.h"

namespace ekyc::test {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the clock, so a condition that turns true at the deadline
    // still counts; each turn handles events for up to 5 ms, then sleeps 1 ms.
    while (!done()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QPoint linkPoint(QLabel* label, const QString& href) {
    // The label lays its text out in a document of its own; find the link's characters there.
    auto* document = label->findChild<QTextDocument*>();
    // A null point means the label has no document, and the same holds when no fragment carries
    // `href`.
    if (!document) return {};
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href) continue;
            // The middle of the link, counted from the block's start: a block at 10 and a fragment
            // at 14 with length 6 give 14 - 10 + 3 = 7.
            const int inBlock = fragment.position() - block.position() + fragment.length() / 2;
            const QTextLine line = block.layout()->lineForTextPosition(inBlock);
            const QPointF blockTop = document->documentLayout()->blockBoundingRect(block).topLeft();
            const QPointF at(line.cursorToX(inBlock), line.y() + line.height() / 2);
            // The label draws its text inside its contents rectangle shrunk by its margin on every
            // side, so the result is in the label's own coordinates.
            const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
            return (blockTop + at).toPoint() + area.topLeft();
        }
    }
    return {};
}

QImage patternedImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y * 3) & 255, (x * 3 + y * 5) & 255, (x * 5 + y * 11) & 255);
    }
    return image;
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(EKYC_SCREENSHOT_DIR);
    const QString path = QStringLiteral(EKYC_SCREENSHOT_DIR) + "/" + name + ".png";
    widget->grab().save(path);
    return path;
}

ConsoleCapture::ConsoleCapture() {
    // Lines are kept in arrival order; the destructor removes the sink so the lambda's `this` is
    // never used after the capture is gone.
    Console::setSink([this](const QString& line) { lines_ << line; });
}

ConsoleCapture::~ConsoleCapture() { Console::setSink(nullptr); }

bool ConsoleCapture::contains(const QString& text) const {
    for (const auto& line : lines_)
        if (line.contains(text)) return true;
    return false;
}

}  // namespace ekyc::test
