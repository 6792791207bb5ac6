#pragma once
// What a screen test reads from the module's window and how it taps: the page on top of the
// navigator, the open routes, the shown widgets of a page by object name.
#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "support/TestSupport.h"

namespace ekyc {
class RootWindow;
}

namespace ekyc::test {

class NavigatorProbe {
public:
    // The content of the top route under any toasts, and the object names of every route's content
    // but toasts, bottom first.
    QWidget* top() const;
    QStringList routeNames() const;
    // Waits until the top is called `name`; a test failure when it does not come.
    bool waitForTop(const QString& name, int ms = 8000) const;

    // The shown widget called `name` inside `root` (the top route when null).
    template <class T = QWidget>
    T* find(const QString& name, QWidget* root = nullptr) const {
        QWidget* in = root ? root : top();
        if (!in) return nullptr;
        for (T* w : in->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The shown widget called `name`, or a test failure.
    template <class T = QWidget>
    T* need(const QString& name, QWidget* root = nullptr) const {
        T* w = nullptr;
        waitUntil([&] { return (w = find<T>(name, root)) != nullptr; }, std::chrono::milliseconds(3000));
        EXPECT_TRUE(w) << "no visible " << name.toStdString() << " in " << objectNameOf(root ? root : top());
        return w;
    }

    // A click at `at` (the middle when null), once no toast covers the window.
    static void click(QWidget* widget, QPoint at = {});
    // A tap on the window at `widget`'s middle, as a finger's: the window finds what lies under it.
    // Returns where it landed, in the window's coordinates.
    QPoint tapThroughWindow(QWidget* widget) const;
    // A tap at `at` that the window takes for the second of a double tap: by the events' own times it
    // comes 150 ms after the last one, however long the test took in between.
    void secondTapOfADoubleTap(QPoint at) const;
    // A picture of the whole window under the build's screenshots folder; returns its path.
    QString shot(const QString& name) const;

protected:
    ~NavigatorProbe() = default;
    // The window probed: the module's, which a test may start again.
    virtual RootWindow& probedWindow() const = 0;

private:
    static std::string objectNameOf(const QWidget* widget);
};

}  // namespace ekyc::test
