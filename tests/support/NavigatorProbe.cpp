#include "support/NavigatorProbe.h"

#include <QApplication>
#include <QTest>

#include "helpers/ToastHelper.h"
#include "platform/Navigator.h"
#include "platform/RootWindow.h"

namespace ekyc::test {
namespace {

bool isToast(const Route* route) { return route->content()->property("toastError").isValid(); }

}  // namespace

QWidget* NavigatorProbe::top() const {
    // Toasts come and go above the pages; the top is the page, dialog or sheet below them.
    const auto& routes = probedWindow().navigator().routes();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
        if ((*it)->content() && !isToast(*it)) return (*it)->content();
    return nullptr;
}

QStringList NavigatorProbe::routeNames() const {
    QStringList names;
    for (const Route* route : probedWindow().navigator().routes())
        if (route->content() && !isToast(route)) names << route->content()->objectName();
    return names;
}

bool NavigatorProbe::waitForTop(const QString& name, int ms) const {
    const bool ok = waitUntil(
        [&] {
            const QWidget* shown = top();
            return shown && shown->objectName() == name;
        },
        std::chrono::milliseconds(ms));
    EXPECT_TRUE(ok) << "top is " << objectNameOf(top()) << ", not " << name.toStdString();
    QApplication::processEvents();
    return ok;
}

void NavigatorProbe::click(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    // A toast takes the taps while it shows; the user waits for it to go.
    waitUntil([] { return !ToastHelper::isShowing(); });
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    QApplication::processEvents();
}

QPoint NavigatorProbe::tapThroughWindow(QWidget* widget) const {
    EXPECT_TRUE(widget);
    if (!widget) return {};
    QWidget* root = &probedWindow();
    const QPoint at = widget->mapTo(root, widget->rect().center());
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    return at;
}

void NavigatorProbe::secondTapOfADoubleTap(QPoint at) const {
    // The last release moved the test clock past the double-click interval; the second tap is timed
    // from that release instead.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(probedWindow().windowHandle(), Qt::LeftButton, {}, at, 150);
    QApplication::processEvents();
}

QString NavigatorProbe::shot(const QString& name) const {
    QApplication::processEvents();
    return saveScreenshot(&probedWindow(), name);
}

std::string NavigatorProbe::objectNameOf(const QWidget* widget) {
    return widget ? widget->objectName().toStdString() : "nothing";
}

}  // namespace ekyc::test
