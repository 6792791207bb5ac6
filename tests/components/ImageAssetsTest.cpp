/*
 * Tests ImageAssets and the AssetImage widget on the images the flow uses. Each file must resolve
 * to the same path under "assets/images/", "./assets/images/" and "images/", report a natural size
 * and render visible pixels at any asked size; missing or empty names give empty results.
 * AssetImage then takes its size from the box or, for a -1 height, from the picture's proportions,
 * keeps or drops those proportions by its fit, and plays the GIF by itself while shown.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "WidgetTestUtil.h"
#include "platform/AssetImage.h"
#include "platform/ImageAssets.h"
#include "support/TestSupport.h"

using namespace ekyc;

namespace {

// Every image the flow names.
const char* const kFlowImages[] = {
    "bg_liveness_msg.png",   "camera_temp.png",        "ic_account.png",          "ic_arrow_down.png",
    "ic_arrow_right.png",    "ic_back.png",            "ic_capture.png",          "ic_capture_disabled.png",
    "ic_check_success.png",  "ic_checkbox_checked.png", "ic_checkbox_unchecked.png", "ic_checked.png",
    "ic_close.png",          "ic_credit_card.png",     "ic_home.png",             "ic_liveness_avatar_1.png",
    "ic_person.png",         "ic_point.png",           "ic_radio.png",            "ic_radio_active.png",
    "ic_step_three_cccd.png", "ic_success.png",        "ic_switch_camera.png",    "ic_x.png",
    "img_bieuphi.png",       "korvel_icon.png",        "liveness_face_bg.png",    "liveness_instruction.gif",
};

// Counts pixels with any alpha, so a fully transparent render gives 0; a 37 x 23 image gives at
// most 851.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

}  // namespace

TEST(ImageAssets, EveryFlowImageResolvesUnderEachSpellingAndDrawsAtTheAskedSize) {
    for (const char* file : kFlowImages) {
        SCOPED_TRACE(file);
        const QString name = QString::fromLatin1(file);
        const QString path = ImageAssets::resolve("assets/images/" + name);
        ASSERT_FALSE(path.isEmpty());
        // All three spellings must name one file, so screens may use any of them.
        EXPECT_EQ(ImageAssets::resolve("./assets/images/" + name), path);
        EXPECT_EQ(ImageAssets::resolve("images/" + name), path);

        const QSizeF natural = ImageAssets::naturalSize("./assets/images/" + name);
        ASSERT_FALSE(natural.isEmpty());
        // 37 x 23 matches no icon, so image() must scale, and to exactly this size even when
        // proportions differ.
        const QSize asked(37, 23);
        const QImage image = ImageAssets::image("assets/images/" + name, asked);
        ASSERT_EQ(image.size(), asked);
        EXPECT_GT(opaquePixels(image), 0) << "draws nothing";
    }
}

TEST(ImageAssets, HiDpiPixmapsCarryTheirRatio) {
    // At ratio 2.0 a 24 x 24 request holds 48 x 48 pixels while still laying out as 24 x 24.
    const QPixmap pixmap = ImageAssets::pixmap("./assets/images/ic_back.png", QSize(24, 24), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(48, 48));
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(24, 24));
}

TEST(ImageAssets, MissingOrEmptyNamesGiveNothing) {
    // An unknown file, an empty name and a bare folder all count as missing.
    for (const QString& name : {QString("assets/images/ic_nope.png"), QString(), QString("assets/images/")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ImageAssets::resolve(name).isEmpty());
        EXPECT_TRUE(ImageAssets::naturalSize(name).isEmpty());
        EXPECT_TRUE(ImageAssets::pixmap(name, QSize(10, 10)).isNull());
    }
}

TEST(ImageAssets, TheInstructionAnimationAnimatesAndStillIconsDoNot) {
    EXPECT_TRUE(ImageAssets::isAnimated("assets/images/liveness_instruction.gif"));
    EXPECT_FALSE(ImageAssets::isAnimated("./assets/images/ic_capture.png"));
}

TEST(AssetImage, SizesFromTheBoxOrTheAspectRatio) {
    // liveness_face_bg is drawn as wide as the screen: its height follows the drawing's proportions.
    const QSizeF natural = ImageAssets::naturalSize("./assets/images/liveness_face_bg.png");
    AssetImage wide("./assets/images/liveness_face_bg.png", QSize(300, -1));
    // The height follows the natural proportions: a natural 390 x 520 picture would give 300 x
    // 400.
    EXPECT_EQ(wide.sizeHint(), QSize(300, qRound(300 * natural.height() / natural.width())));

    AssetImage fixed("./assets/images/ic_back.png", QSize(24, 24));
    EXPECT_EQ(fixed.sizeHint(), QSize(24, 24));

    AssetImage missing("assets/images/ic_nope.png");
    // A missing image with no box asks for no room; shown in a 20 x 20 box it still must paint
    // without a crash.
    EXPECT_EQ(missing.sizeHint(), QSize(0, 0));
    test::Page page;
    page.add(new AssetImage("assets/images/ic_nope.png", QSize(20, 20)));
    page.showLaidOut();  // paints nothing, no crash
}

TEST(AssetImage, ContainKeepsProportionsAndFillStretches) {
    // A square check box in a 40 x 20 box: contain leaves bands left and right, fill does not.
    test::Page page;
    auto* contain = page.add(new AssetImage("assets/images/ic_checkbox_checked.png", QSize(40, 20), ImageFit::contain));
    auto* fill = page.add(new AssetImage("assets/images/ic_checkbox_checked.png", QSize(40, 20), ImageFit::fill));
    page.showLaidOut();
    // Contain draws the square 20 x 20 in the middle of the 40 x 20 box, leaving x 0 to 10 empty,
    // so x 2 is background; fill stretches it over x 2, and x 20 lies inside both.
    EXPECT_TRUE(test::near(test::shownColor(contain, {2, 10}), Qt::white));      // left band stays empty
    EXPECT_FALSE(test::near(test::shownColor(fill, {2, 10}), Qt::white));        // stretched to the edge
    EXPECT_FALSE(test::near(test::shownColor(contain, {20, 10}), Qt::white));
}

TEST(AssetImage, TheInstructionAnimationPlaysWhileShown) {
    test::Page page;
    auto* animation = page.add(new AssetImage("assets/images/liveness_instruction.gif", QSize(300, -1)));
    page.showLaidOut();
    // It repaints by itself, and each repaint shows a new frame.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    animation->installEventFilter(&counter);
    // Three paints in three seconds with no one asking shows the widget repaints itself; a later
    // grab different from the first shows the frames change.
    EXPECT_TRUE(test::waitUntil([&] { return counter.paints >= 3; }, std::chrono::seconds(3)));
    const QImage first = animation->grab().toImage();
    EXPECT_TRUE(test::waitUntil([&] { return animation->grab().toImage() != first; }, std::chrono::seconds(3)));
}
