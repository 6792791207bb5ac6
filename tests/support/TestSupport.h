#pragma once
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <QWidget>

class QLabel;
#include <chrono>
#include <functional>

namespace ekyc::test {

// Runs the event loop until `done` holds or `timeout` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs a coroutine to its end on the event loop and returns its value or rethrows its
// exception (QCoro::waitFor never returns when the task throws).
template <class T>
T await(QCoro::Task<T> task) {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                value = 0;
            } else {
                value = co_await inner;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner(std::move(task));
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
}

// Where the link `href` of a rich-text label is drawn (its middle, in the label's coordinates); a
// click there activates it as a tap would. Null point when the label has no such link.
QPoint linkPoint(QLabel* label, const QString& href);

// A picture of varied colours to paint over, as the camera's picture is: every blended pixel of what is
// painted on it shows.
QImage patternedImage(QSize size);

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

// A call the module made on the host's channel "event": its method and its text.
struct HostEvent {
    QString name;
    QString text;
};

}  // namespace ekyc::test
