// Painting the bundled images and the camera's preview: what a page repainted with every camera frame
// relies on. The images stay on the UI thread, the one-call painting matches an image widget pixel for
// pixel, each asset is looked for on disk once, and the preview's overlay lies over the picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>
#include <map>

#include "platform/AssetImage.h"
#include "platform/CameraPreview.h"
#include "platform/ImageAssets.h"
#include "support/TestSupport.h"
#include "utils/ScopeExit.h"

using namespace ekyc;

namespace {

const QString kFaceFrame = QStringLiteral("./assets/images/liveness_face_bg.png");
const QString kBubble = QStringLiteral("./assets/images/bg_liveness_msg.png");
const QString kAvatar = QStringLiteral("./assets/images/ic_liveness_avatar_1.png");

// How often each of Qt's pool threads ("Thread (pooled)") has gone to sleep, by thread id: a thread that
// ran a task since shows a higher count, a new one a new id.
std::map<QString, long> pooledThreadSleeps() {
    std::map<QString, long> sleeps;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Thread (pooled)")) continue;
        QFile status(tasks.filePath(id + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sleeps[id] = line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return sleeps;
}

// The pool threads' sleeps once none has slept again for 100 ms (the set-up's painting is over).
std::map<QString, long> idlePooledThreadSleeps() {
    std::map<QString, long> last = pooledThreadSleeps();
    test::waitUntil([&] {
        test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
        const auto now = pooledThreadSleeps();
        const bool idle = now == last;
        last = now;
        return idle;
    });
    return last;
}

// A picture that changes with every repaint, as a camera's does.
class ChangingPicture : public QWidget {
public:
    explicit ChangingPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromHsv((hue_ += 7) % 360, 120, 200));
    }

private:
    int hue_ = 0;
};

using test::patternedImage;

// A camera whose picture is one colour.
class OneColourCamera : public CameraController {
public:
    OneColourCamera()
        : CameraController({QStringLiteral("test"), CameraLensDirection::front, 0}, ResolutionPreset::high, false,
                           sdk::ImageFormatGroup::bgra8888) {}
    void paintPreview(QPainter& painter, const QRectF& target) const override { painter.fillRect(target, Qt::red); }

protected:
    QCoro::Task<QSize> open() override {
        QSize size(720, 1280);
        co_return size;
    }
    QCoro::Task<void> close() override { co_return; }
    QCoro::Task<void> beginRecording(QString) override { co_return; }
    QCoro::Task<QString> endRecording() override {
        QString none;
        co_return none;
    }
};

}  // namespace

TEST(ImagePainting, ImagesOverAPictureThatChangesEveryFrameArePaintedOnTheUiThread) {
    // The liveness page's face frame over the whole window, with its message bubble; Qt's thread pool
    // blends large areas when the painter asks for smooth scaling, for every repaint of the picture.
    QWidget window;
    window.resize(390, 844);
    auto* picture = new ChangingPicture(&window);
    picture->setGeometry(window.rect());
    auto* frame = new AssetImage(kFaceFrame, QSize(), ImageFit::fill, &window);
    frame->setGeometry(0, 0, 390, frame->heightForWidth(390));
    auto* bubble = new AssetImage(kBubble, QSize(296, 105), ImageFit::contain, &window);
    bubble->move(47, 88);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    picture->repaint();

    const auto before = idlePooledThreadSleeps();
    constexpr int kRepaints = 30;
    for (int i = 0; i < kRepaints; ++i) picture->repaint();
    long wakes = 0;
    for (const auto& [id, sleeps] : pooledThreadSleeps())
        wakes += sleeps - (before.count(id) ? before.at(id) : 0);
    // Handed to the pool, every repaint wakes it; a thread retiring meanwhile may wake once.
    EXPECT_LT(wakes, 3) << "Qt's pool threads worked while the images were painted";
}

// Boxes the liveness page paints its images in, and boxes that test the fits' edges.
struct BoxCase {
    const char* name;
    QString asset;
    QRectF box;
    ImageFit fit;
};
const BoxCase kBoxCases[] = {
    {"face frame filling the window", kFaceFrame, QRectF(0, 0, 390, 844), ImageFit::fill},
    {"bubble contained in its own size", kBubble, QRectF(47, 88, 296, 105), ImageFit::contain},
    {"avatar covering its box", kAvatar, QRectF(55, 94, 78, 78), ImageFit::cover},
    // Centred at half pixels: the smoothly scaled path.
    {"bubble contained in a taller box", kBubble, QRectF(3, 5, 151, 90), ImageFit::contain},
    // Larger than the box: only the box shows.
    {"avatar covering a wide box", kAvatar, QRectF(11, 2, 61, 40), ImageFit::cover},
    {"avatar stretched", kAvatar, QRectF(0, 0, 50, 20), ImageFit::fill},
    {"avatar on half pixels", kAvatar, QRectF(10.5, 6.5, 40, 40), ImageFit::contain},
};

void paintOnce(QImage& image, const QString& asset, const QRectF& box, ImageFit fit) {
    AssetPainter once(asset, fit);
    once.setBox(box);
    QPainter painter(&image);
    once.paint(painter);
}

TEST(ImagePainting, PaintingAnImageInABoxLooksLikeAnImageWidgetOfThatBox) {
    for (const BoxCase& c : kBoxCases) {
        if (c.box != QRectF(c.box.toRect())) continue;  // a widget's box is on whole pixels
        SCOPED_TRACE(c.name);
        const QRect box = c.box.toRect();
        const QSize area(box.right() + 9, box.bottom() + 9);
        QImage fromWidget = patternedImage(area);
        AssetImage widget(c.asset, box.size(), c.fit);
        widget.resize(box.size());
        widget.render(&fromWidget, box.topLeft(), QRegion(), QWidget::DrawChildren);

        QImage painted = patternedImage(area);
        paintOnce(painted, c.asset, c.box, c.fit);
        EXPECT_TRUE(painted == fromWidget);
    }
}

TEST(ImagePainting, AnAssetPaintedAgainAndAgainLooksLikeOnePaintingOfItsBox) {
    // Painted over and over, as with every camera frame: the pixels of a single painting, at both pixel
    // ratios, also after the box moved away and back.
    for (const qreal ratio : {1.0, 2.0}) {
        for (const BoxCase& c : kBoxCases) {
            SCOPED_TRACE(std::string(c.name) + " at ratio " + std::to_string(ratio));
            AssetPainter repeated(c.asset, c.fit);
            const QRectF moved = c.box.translated(3, 2).adjusted(0, 0, 7, 5);
            const QRect aligned = moved.toAlignedRect();
            QImage under = patternedImage(QSize(aligned.right() + 9, aligned.bottom() + 9) * ratio);
            under.setDevicePixelRatio(ratio);
            const auto canvas = [&] { return under.copy(); };
            int frame = 0;
            for (const QRectF& box : {c.box, c.box, moved, c.box}) {
                SCOPED_TRACE(frame);
                QImage once = canvas();
                paintOnce(once, c.asset, box, c.fit);
                repeated.setBox(box);
                QImage painted = canvas();
                QPainter painter(&painted);
                const bool smooth = frame++ % 2 == 1;
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                repeated.paint(painter);
                // The painter is left as it was found.
                EXPECT_EQ(painter.testRenderHint(QPainter::SmoothPixmapTransform), smooth);
                EXPECT_FALSE(painter.hasClipping());
                painter.end();
                EXPECT_TRUE(painted == once);
            }
        }
    }
}

TEST(ImagePainting, AnIconKeptByItsWidgetFollowsThePixelRatio) {
    AssetPixmap icon(QStringLiteral("./assets/images/ic_switch_camera.png"), QSize(24, 24));
    for (const qreal ratio : {1.0, 2.0, 1.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap& kept = icon.pixmap(ratio);
        const QPixmap fresh = ImageAssets::pixmap(QStringLiteral("./assets/images/ic_switch_camera.png"), QSize(24, 24), ratio);
        EXPECT_EQ(kept.size(), fresh.size());
        EXPECT_EQ(kept.devicePixelRatio(), ratio);
        EXPECT_TRUE(kept.toImage() == fresh.toImage());
    }
}

TEST(ImagePainting, EachAssetIsLookedForOnDiskOnce) {
    // An asset root of its own: the file goes away after the first look, and an asset added later is
    // not seen; the bundle does not change while the module runs.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/images")));
    const QString file = root.filePath(QStringLiteral("assets/images/probe.svg"));
    {
        QFile svg(file);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
                  R"(<rect width="30" height="20"/></svg>)");
    }
    const QByteArray previous = qgetenv("EKYC_ASSET_ROOT");
    const ScopeExit restore([&] {
        if (previous.isEmpty()) qunsetenv("EKYC_ASSET_ROOT");
        else qputenv("EKYC_ASSET_ROOT", previous);
    });
    qputenv("EKYC_ASSET_ROOT", root.path().toUtf8());

    EXPECT_EQ(ImageAssets::resolve(QStringLiteral("./assets/images/probe.png")), file);
    EXPECT_EQ(ImageAssets::naturalSize(QStringLiteral("images/probe.png")), QSizeF(30, 20));
    EXPECT_TRUE(ImageAssets::resolve(QStringLiteral("assets/images/later.png")).isEmpty());

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile(root.filePath(QStringLiteral("assets/images/later.png"))).open(QIODevice::WriteOnly));
    EXPECT_EQ(ImageAssets::resolve(QStringLiteral("assets/images/probe.png")), file);
    EXPECT_EQ(ImageAssets::naturalSize(QStringLiteral("assets/images/probe.png")), QSizeF(30, 20));
    EXPECT_TRUE(ImageAssets::resolve(QStringLiteral("assets/images/later.png")).isEmpty());
}

TEST(ImagePainting, ThePreviewsOverlayLiesOverThePictureAndOverTheBlack) {
    CameraPreview preview;
    preview.resize(100, 100);
    preview.setOverlay([](QPainter& painter) { painter.fillRect(QRect(20, 20, 10, 10), Qt::blue); });
    const auto pixelAt = [&](QPoint at) { return preview.grab().toImage().pixelColor(at); };
    EXPECT_EQ(pixelAt({25, 25}), QColor(Qt::blue));
    EXPECT_EQ(pixelAt({60, 60}), QColor(Qt::black));

    const auto camera = std::make_shared<OneColourCamera>();
    test::await(camera->initialize());
    preview.setController(camera.get());
    EXPECT_EQ(pixelAt({25, 25}), QColor(Qt::blue));
    EXPECT_EQ(pixelAt({60, 60}), QColor(Qt::red));

    preview.setOverlay({});
    EXPECT_EQ(pixelAt({25, 25}), QColor(Qt::red));
}
