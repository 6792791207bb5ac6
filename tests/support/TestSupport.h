#pragma once
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

namespace ekyc::test {

// Runs the event loop until `done` holds or `timeout` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Saves a screenshot of `widget` under the build's screenshots folder; returns the file path.
QString saveScreenshot(QWidget* widget, const QString& name);

// Collects what the module prints to the console while it lives.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    const QStringList& lines() const { return lines_; }
    QString joined() const { return lines_.join('\n'); }
    bool contains(const QString& text) const;

private:
    QStringList lines_;
};

}  // namespace ekyc::test
