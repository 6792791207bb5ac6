/*
 * Checks toasts, which ToastHelper shows as routes pushed on the root window's navigator. The
 * tests cover the box geometry measured from pixels, closing after the display time, a barrier
 * that swallows taps outside the box, and one toast replacing another. The fixture sets the
 * display time to 120 ms, pushes a home page covered by a button that counts its clicks, and sets
 * AppConfig's build context to this window. Teardown pops every route, gives a closing toast time
 * to finish, and sets the display time back to 0. PaintedToast reads a grab of the window, and
 * inkOnOneLine draws the same message unwrapped so the total text coverage can be compared.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "platform/Navigator.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::waitUntil;

namespace {

struct ToastFixture : ::testing::Test {
    ProviderContainer providers;
    RootWindow window;
    // nav is a reference into window, so it must be declared after window to be initialised from a
    // constructed object.
    Navigator& nav = window.navigator();
    QPushButton* below = nullptr;
    int belowClicks = 0;

    void SetUp() override {
        ToastHelper::setDisplayMsForTesting(120);
        auto* home = new QWidget;
        below = new QPushButton("below", home);
        // The button covers the page, so any tap that got past the toast would click it and raise
        // belowClicks.
        below->setGeometry(0, 0, 390, 844);
        QObject::connect(below, &QPushButton::clicked, [this] { ++belowClicks; });
        nav.push(home);
        window.show();
        AppConfig::instance().setBuildContext(BuildContext(&providers, &window));
    }
    void TearDown() override {
        while (nav.pop()) {}
        // The result is not checked here: teardown only gives a toast that is still closing up to
        // 500 ms to finish.
        waitUntil([] { return !ToastHelper::isShowing(); }, std::chrono::milliseconds(500));
        ToastHelper::setDisplayMsForTesting(0);
    }
};

// The plain page a toast is grabbed over: no green in it, so every green pixel is the toast's.
const QColor kPage(0, 0, 200);

// A pixel's share of white over `fill` in the green channel: how much text covers it.
double coverage(QRgb pixel, QColor fill) {
    // Example: with a fill green of 100 and a pixel green of 227, coverage is (227-100)/155, about
    // 0.82. Pixels less green than the fill count as 0. Since the page has green 0 and the text is
    // white, summing coverage measures how much text was drawn, however it is wrapped.
    return std::max(0, qGreen(pixel) - fill.green()) / double(255 - fill.green());
}

// What a toast painted over the plain page shows: its filled box (the page's most common colour after
// the page's own), whatever differs from the page outside that box, and the text inside it.
struct PaintedToast {
    explicit PaintedToast(const QImage& shot) {
        // Converting to RGB32 makes every pixel an opaque QRgb that compares directly with
        // kPage.rgb().
        const QImage image = shot.convertToFormat(QImage::Format_RGB32);
        QMap<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb pixel = image.pixel(x, y); pixel != kPage.rgb()) ++counts[pixel];
        // On a tie the first colour in key order is kept, because only a strictly larger count
        // replaces it.
        int most = 0;
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it.value() <= most) continue;
            most = it.value();
            fill = QColor::fromRgb(it.key());
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == fill.rgb()) box |= QRect(x, y, 1, 1);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Outside the box, any pixel that differs from the page counts as drawn outside.
                // Inside it, only pixels greener than the fill count as text.
                if (!box.contains(x, y)) {
                    if (pixel != kPage.rgb()) outside |= QRect(x, y, 1, 1);
                } else if (const double c = coverage(pixel, fill); c > 0) {
                    ink += c;
                    text |= QRect(x, y, 1, 1);
                }
            }
        }
    }
    QColor fill;
    QRect box;
    QRect outside;
    QRect text;
    double ink = 0;
};

// The text's coverage when the message is drawn on one line, white over `fill`, in `font`.
double inkOnOneLine(const QString& message, const QFont& font, QColor fill) {
    const QFontMetrics metrics(font);
    // A 20 px margin on every side keeps antialiased glyph edges inside the image.
    QImage image(metrics.horizontalAdvance(message) + 40, metrics.height() + 40, QImage::Format_RGB32);
    image.fill(fill);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Placing the baseline at 20 plus the ascent puts the top of the text at the margin.
    painter.drawText(20, 20 + metrics.ascent(), message);
    painter.end();
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += coverage(image.pixel(x, y), fill);
    return ink;
}

}  // namespace

// Whatever its length and the window's width, a toast's box holds its whole message: every line drawn
// whole inside the box's padding, the box no larger than its text needs, centred in its 100-high area
// or grown past it, 30 px from the sides and 50 from the bottom, and nothing drawn outside it.
TEST_F(ToastFixture, TheBoxHoldsEveryLineOfItsMessage) {
    // Each grab needs the toast on screen; the long time is safe because each new show replaces
    // the toast before it.
    ToastHelper::setDisplayMsForTesting(60'000);  // each toast stays until the next takes its place
    auto* plain = new QWidget;
    QPalette palette = plain->palette();
    palette.setColor(QPalette::Window, kPage);
    plain->setPalette(palette);
    nav.push(plain);
    const struct {
        bool error;
        QString message;
    } toasts[] = {
        {false, "Số điện thoại không hợp lệ"},
        {true, "Đã có lỗi xảy ra vui lòng thử lại sau"},
        {true, "Tên đăng nhập phải gồm 6 đến 30 chữ cái, chữ số, dấu chấm hoặc gạch dưới"},
        {false, "Email nguyen.van.an.19901234@congtyabc.com.vn đã được dùng cho một tài khoản khác"},
        {true, "Phiên làm việc đã hết hạn, vui lòng thực hiện lại từ bước nhập số điện thoại. Thông tin quý "
               "khách đã nhập sẽ được giữ lại"},
        {true, "Ảnh giấy tờ tùy thân chưa rõ nét hoặc bị lóa sáng. Quý khách vui lòng đặt giấy tờ trên mặt phẳng, "
               "đủ ánh sáng, không che khuất các góc và chụp lại"},
        {false, "Hệ thống đang bảo trì từ 23 giờ 00 đến 01 giờ 00 ngày hôm sau. Trong thời gian này quý khách "
                "chưa thể mở tài khoản trực tuyến. Xin lỗi quý khách vì sự bất tiện này, vui lòng quay lại sau hoặc "
                "đến chi nhánh gần nhất"},
        {true, "Thông tin khuôn mặt không khớp với ảnh trên giấy tờ tùy thân. Quý khách vui lòng kiểm tra lại "
               "giấy tờ, bỏ kính, khẩu trang, mũ và thực hiện lại trong điều kiện đủ ánh sáng. Nếu vẫn không "
               "thành công, vui lòng liên hệ tổng đài 1900 1234 để được hỗ trợ"},
    };
    for (const int width : {340, 390, 520}) {
        window.resize(width, RootWindow::kDefaultSize.height());
        // The resize takes effect asynchronously, so the test waits for the stage to report the
        // new width before grabbing.
        ASSERT_TRUE(waitUntil([&] { return window.stage()->width() == width; }));
        for (std::size_t i = 0; i < std::size(toasts); ++i) {
            const auto& toast = toasts[i];
            SCOPED_TRACE(QStringLiteral("%1 px: %2").arg(width).arg(toast.message).toStdString());
            ToastHelper::show(toast.message, toast.error);
            // The font comes from the toast's own content widget, so the reference drawing uses
            // the same metrics.
            const QFont font = nav.topRoute()->content()->font();
            const PaintedToast shown(window.grab().toImage());
            test::saveScreenshot(&window, QStringLiteral("toast_%1px_%2").arg(width).arg(i + 1));

            const QRect& box = shown.box;
            ASSERT_FALSE(box.isEmpty());
            EXPECT_TRUE(shown.outside.isNull()) << "drawn outside the box";
            // Wrapping moves the text but keeps its total coverage, so a shortfall above 3% means
            // a line was cut or lost.
            EXPECT_NEAR(shown.ink, inkOnOneLine(toast.message, font, shown.fill), 0.03 * shown.ink)
                << "a line of the message is cut or missing";
            // The text must lie inside a padding of 12 px at the sides and 10 px at the top and
            // bottom.
            EXPECT_TRUE(box.adjusted(12, 10, -12, -10).contains(shown.text)) << "text in the box's padding";
            const QFontMetrics metrics(font);
            // The allowed slack is 14 px of padding above and below, plus half a line.
            EXPECT_LE(box.height() - shown.text.height(), 2 * 14 + metrics.height() / 2) << "no line beyond the text";
            // The allowed slack is 16 px of padding on each side, plus 8 px.
            EXPECT_LE(box.width() - shown.text.width(), 2 * 16 + 8);
            EXPECT_GE(box.left(), 30);
            EXPECT_LE(box.right(), width - 1 - 30);
            EXPECT_LE(std::abs(box.center().x() - (width - 1) / 2), 1);
            const int areaBottom = RootWindow::kDefaultSize.height() - 50;
            // A box up to 100 px high is centred at areaBottom minus 50; a taller box has its
            // bottom at areaBottom. For example, a height of 844 gives areaBottom 794, so a short
            // box centres at 744.
            if (box.height() <= 100)
                EXPECT_LE(std::abs((box.top() + box.bottom() + 1) / 2 - (areaBottom - 50)), 1) << "centred in 100 px";
            else
                EXPECT_EQ(box.bottom() + 1, areaBottom) << "grown, 50 px above the bottom";
        }
    }
}

TEST_F(ToastFixture, ClosesItselfAfterItsTime) {
    ToastHelper::show("Đã có lỗi xảy ra vui lòng thử lại sau");
    EXPECT_TRUE(ToastHelper::isShowing());
    // The two routes are the home page and the toast.
    EXPECT_EQ(nav.routes().size(), 2u);
    test::saveScreenshot(&window, "toast_plain");
    // The display time is 120 ms; two seconds bounds the wait for the toast to close.
    ASSERT_TRUE(waitUntil([&] { return nav.routes().size() == 1; }, std::chrono::seconds(2)));
    EXPECT_FALSE(ToastHelper::isShowing());
}

TEST_F(ToastFixture, TapOutsideClosesTheToastNotTheScreenBelow) {
    ToastHelper::showError("Số điện thoại không hợp lệ");
    test::saveScreenshot(&window, "toast_error");
    // The stage's top-left corner is covered by whatever the toast put over the page, so the click
    // there is aimed at that and not at the button.
    QWidget* barrier = window.stage()->childAt(10, 10);
    ASSERT_NE(barrier, below);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(belowClicks, 0);
    // The tap closes the toast and is consumed before it reaches the page.
    EXPECT_FALSE(ToastHelper::isShowing());
    EXPECT_EQ(nav.routes().size(), 1u);
}

TEST_F(ToastFixture, ClosingStepLeavesAPageOpenedAboveTheToast) {
    ToastHelper::show("first");
    // A page pushed above the toast means the toast's own closing must remove only its own route.
    Route* page = nav.push(new QLabel("page"));
    ASSERT_TRUE(waitUntil([] { return !ToastHelper::isShowing(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(page->isOpen());
    EXPECT_EQ(nav.topRoute(), page);
    EXPECT_EQ(nav.routes().size(), 2u);
}

TEST_F(ToastFixture, ANewToastReplacesTheOneShowing) {
    ToastHelper::show("first");
    QWidget* first = nav.topRoute()->content();
    ToastHelper::show("second", true);
    ASSERT_EQ(nav.routes().size(), 2u) << "one toast at a time";
    // The replaced toast's route is closed at once, not when its display time runs out.
    EXPECT_TRUE(Navigator::isRouteClosed(first));
    // The toast's content carries its message as its accessible name.
    EXPECT_EQ(nav.topRoute()->content()->accessibleName(), "second");
    EXPECT_TRUE(ToastHelper::isShowing());
    test::saveScreenshot(&window, "toast_replaced");
    ASSERT_TRUE(waitUntil([&] { return nav.routes().size() == 1; }, std::chrono::seconds(2)));
    EXPECT_FALSE(ToastHelper::isShowing());
}
