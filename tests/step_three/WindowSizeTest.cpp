// The three camera pages in a window resized twice, as the desktop lets the customer do: each time the
// picture fills the window again, the shutter or record button stays centred with the camera switch
// beside it in the middle of the room to its right, and the capture pages' banner spans the width between equal
// margins with its whole message.
#include <QLabel>

#include "LivenessFixture.h"
#include "step_three/CaptureWidgets.h"
#include "step_three/EKycStepThreeLiveness.h"

namespace ekyc::test {
namespace {

// Gives the widget's rectangle in its window's coordinates.
QRect inWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// What is out of place on `page` in a window of its size; empty when nothing is.
QString placementFault(QWidget* page, const QString& button, bool withBanner) {
    auto* preview = page->findChild<QWidget*>(QStringLiteral("preview"));
    auto* pressed = page->findChild<QWidget*>(button);
    auto* switcher = page->findChild<QWidget*>(QStringLiteral("switchCamera"));
    // A missing piece is reported alone, since none of the other checks can run.
    if (!preview || !pressed || !switcher) return QStringLiteral("a piece of the page is missing");
    const QRect whole(QPoint(0, 0), page->window()->size());
    QStringList faults;
    auto describe = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // The picture must cover the window exactly, from 0,0 to the window's size.
    if (inWindow(preview) != whole)
        faults << QStringLiteral("the picture lies at %1 in a window of %2").arg(describe(inWindow(preview)), describe(whole));
    const QRect at = inWindow(pressed);
    // The button's centre may be off the window's centre by at most 1 px.
    if (std::abs(at.center().x() - whole.center().x()) > 1)
        faults << QStringLiteral("the %1 is centred at x %2, the window at %3").arg(button).arg(at.center().x()).arg(whole.center().x());
    const QRect switchAt = inWindow(switcher);
    // The middle of the room right of the button, taken to start 40 px right of the window's
    // centre. For a 390 px window: (195 + 40 + 390) / 2 = 312.
    const int roomMiddle = (whole.width() / 2 + 40 + whole.width()) / 2;
    // The switch may be off that point by at most 2 px. Its vertical centre must lie between the
    // button's top and bottom.
    if (std::abs(switchAt.center().x() - roomMiddle) > 2 || switchAt.center().y() < at.top() ||
        switchAt.center().y() > at.bottom())
        faults << QStringLiteral("the switch is centred at %1,%2, beside the %3 would be %4 between %5 and %6")
                      .arg(switchAt.center().x()).arg(switchAt.center().y()).arg(button).arg(roomMiddle)
                      .arg(at.top()).arg(at.bottom());
    if (withBanner) {
        auto* banner = page->findChild<CaptureBanner*>(QStringLiteral("banner"));
        // A hidden banner returns at once and drops any fault already found.
        if (!banner || !banner->isVisible()) return QStringLiteral("the banner is hidden");
        const QRect b = inWindow(banner);
        // Equal margins means the gap left of the banner equals the gap right of it. The banner
        // must also be at least half the window wide.
        if (b.left() != whole.right() - b.right() || b.width() < whole.width() / 2)
            faults << QStringLiteral("the banner lies at %1 in a window of %2").arg(describe(b), describe(whole));
        // The banner's height must equal what heightForWidth asks for at its width, so the whole
        // message fits.
        if (banner->height() != banner->heightForWidth(banner->width()))
            faults << QStringLiteral("the banner is %1 px high, its message needs %2")
                          .arg(banner->height()).arg(banner->heightForWidth(banner->width()));
        if (at.intersects(b)) faults << QStringLiteral("the shutter covers the banner");
    }
    // Faults are joined with "; ". The string is empty when every check passed.
    return faults.join(QStringLiteral("; "));
}

enum class CameraPage { front, back, video };
// Gives the parameter a readable name for gtest messages, for the generated test names and for the
// screenshot names.
void PrintTo(CameraPage page, std::ostream* out) {
    *out << (page == CameraPage::front ? "front" : page == CameraPage::back ? "back" : "video");
}

class CameraPageInAResizedWindow : public LivenessFixture, public ::testing::WithParamInterface<CameraPage> {};

TEST_P(CameraPageInAResizedWindow, PlacesItsPiecesForEachNewSize) {
    const CameraPage which = GetParam();
    QWidget* page = nullptr;
    if (which == CameraPage::video) {
        startLiveness();
        page = openVideoPage();
    } else {
        start();
        if (which == CameraPage::front) ASSERT_TRUE(openFrontCapture());
        else ASSERT_NO_FATAL_FAILURE(reachBackCapture());
        // A refusal, so that the banner shows.
        holdUp(kCutEdge);
        shoot();
        ASSERT_TRUE(waitUntil([&] { return bannerShown(); }));
        page = captureScreen();
    }
    ASSERT_TRUE(page);
    const bool capture = which != CameraPage::video;
    const QString button = capture ? QStringLiteral("shutter") : QStringLiteral("record");
    QString fault;
    // The pieces must already be in place before any resize, so that a later fault is due to the
    // resize.
    ASSERT_TRUE(waitUntil([&] { return (fault = placementFault(page, button, capture)).isEmpty(); }))
        << "before: " << fault.toStdString();
    // One size wider and taller, then one narrower and shorter, both on the same page.
    for (const QSize size : {QSize(520, 980), QSize(340, 760)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window()->resize(size);
        // The wait's result is ignored. The EXPECT_EQ below reports the last fault text found
        // within the 3 seconds.
        waitUntil([&] { return (fault = placementFault(page, button, capture)).isEmpty(); }, std::chrono::seconds(3));
        EXPECT_EQ(fault.toStdString(), "");
        std::ostringstream name;
        PrintTo(which, &name);
        shot(QStringLiteral("step3_%1_window_%2x%3").arg(QString::fromStdString(name.str())).arg(size.width()).arg(size.height()));
    }
}

// Runs the test once per page, and PrintTo names each run front, back or video.
INSTANTIATE_TEST_SUITE_P(Pages, CameraPageInAResizedWindow,
                         ::testing::Values(CameraPage::front, CameraPage::back, CameraPage::video),
                         [](const ::testing::TestParamInfo<CameraPage>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

}  // namespace
}  // namespace ekyc::test
