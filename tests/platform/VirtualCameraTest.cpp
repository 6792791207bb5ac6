// The virtual camera as the screens use it: frames of the picture held up, in both layouts, at the
// chosen size; the next picture on request; recording into an MP4 that FFmpeg reads back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "ekyc_sdk/utils/inage_utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/virtual_camera/VideoFile.h"
#include "platform/virtual_camera/VirtualCameraService.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

using namespace ekyc;
using ekyc::test::await;
using ekyc::test::waitUntil;

namespace {

// Solid pictures and a split one (left half red, right half blue) in a folder of their own.
struct Pictures {
    // The pictures live in this temporary folder and are deleted along with the Pictures object.
    QTemporaryDir dir;
    // One colour fills the whole image, so any sampled pixel should show that colour however the
    // picture is scaled or cropped.
    QString solid(const QString& name, QColor colour, QSize size = {120, 200}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return save(name, image);
    }
    QString split(const QString& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
        // The right half takes width - width / 2, so an odd width is still fully covered; for 400
        // wide, red fills columns 0 to 199 and blue fills 200 to 399.
        painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
        return save(name, image);
    }
    QString save(const QString& name, const QImage& image) {
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// A scene of one picture or video.
std::shared_ptr<VirtualScene> sceneOf(const QString& source) {
    return std::make_shared<VirtualScene>(QStringList{source});
}

// A controller with its stream collected.
struct Camera {
    std::shared_ptr<CameraController> controller;
    CameraFrame latest;
    int frames = 0;
    int framesWhileRecording = 0;

    // Uses at(), so an index past the service's camera list throws instead of reading out of
    // range.
    Camera(VirtualCameraService& service, int index = 0) {
        controller = service.createController(service.options().cameras.at(index), ResolutionPreset::high, false);
    }
    void open() {
        // The stream may only start after initialize has finished; StateRulesOfTheController shows
        // that starting it earlier throws.
        await(controller->initialize());
        // The callback captures this, so the Camera must outlive the stream; it keeps the newest
        // frame and counts the frames that arrive while the controller reports a recording.
        controller->startImageStream([this](const CameraFrame& frame) {
            latest = frame;
            ++frames;
            if (controller->value().isRecordingVideo) ++framesWhileRecording;
        });
    }
    bool waitFrames(int count) {
        // The target is taken from the current count, so this waits for count more frames than
        // have already arrived.
        const int target = frames + count;
        return waitUntil([&] { return frames >= target; });
    }
    // The latest frame through the capture library's own conversion.
    QImage picture() const { return *sdk::ImageUtils::convertCameraImage(*latest); }
};

// A per-channel tolerance absorbs the rounding of the YUV round trip; a caller can widen it where
// edges blur or video is re-encoded.
bool near(QRgb pixel, QColor expected, int tolerance = 12) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Formats a pixel for failure messages.
std::string rgb(QRgb pixel) {
    return std::to_string(qRed(pixel)) + "," + std::to_string(qGreen(pixel)) + "," + std::to_string(qBlue(pixel));
}

}  // namespace

TEST(VirtualCamera, FramesShowThePictureInTheAndroidYuvLayoutAtTheChosenSize) {
    Pictures pictures;
    VirtualCameraService service(sceneOf(pictures.solid("a.png", QColor(30, 60, 200))),
                                 {.frameSize = {90, 160}, .format = sdk::ImageFormatGroup::yuv420});
    Camera camera(service);
    camera.open();
    ASSERT_TRUE(camera.waitFrames(2));

    const sdk::CameraImage& frame = *camera.latest;
    EXPECT_EQ(frame.format, sdk::ImageFormatGroup::yuv420);
    EXPECT_EQ(frame.width, 90);
    EXPECT_EQ(frame.height, 160);
    ASSERT_EQ(frame.planes.size(), 3u);
    // Rows of 90 bytes are rounded up to the next multiple of 64, which is 128.
    EXPECT_EQ(frame.planes[0].bytesPerRow, 128);  // rows padded to 64 bytes
    for (int p = 1; p < 3; ++p) {
        EXPECT_EQ(frame.planes[p].bytesPerPixel, 2);
        EXPECT_EQ(frame.planes[p].bytesPerRow, 128);
        // The 160 by 90 frame has 80 chroma rows of 45 samples, and the view ends at its last
        // sample: 79 full rows, then 44 two-byte steps, plus 1 byte, giving 128 * 79 + 2 * 44 + 1.
        EXPECT_EQ(frame.planes[p].bytes.size(), 128u * 79 + 2 * 44 + 1);
    }
    // One interleaved V/U buffer: the U plane is the V plane one byte further on.
    EXPECT_TRUE(std::equal(frame.planes[1].bytes.begin(), frame.planes[1].bytes.end() - 1,
                           frame.planes[2].bytes.begin() + 1));
    // The centre pixel (45, 80) is read after the library's own conversion back to RGB, so the
    // layout is tested as consumers decode it.
    const QImage seen = camera.picture();
    EXPECT_TRUE(near(seen.pixel(45, 80), QColor(30, 60, 200))) << rgb(seen.pixel(45, 80));
    EXPECT_EQ(camera.controller->value().previewSize, QSize(90, 160));
    EXPECT_TRUE(camera.controller->value().isInitialized);
    EXPECT_TRUE(camera.controller->value().isStreamingImages);
}

TEST(VirtualCamera, FramesInTheIosBgraLayoutCarryBlueGreenRedAlphaBytes) {
    Pictures pictures;
    VirtualCameraService service(sceneOf(pictures.solid("a.png", QColor(10, 120, 240))),
                                 {.frameSize = {64, 48}, .format = sdk::ImageFormatGroup::bgra8888});
    Camera camera(service);
    camera.open();
    ASSERT_TRUE(camera.waitFrames(1));
    const sdk::CameraImage& frame = *camera.latest;
    ASSERT_EQ(frame.planes.size(), 1u);
    EXPECT_EQ(frame.format, sdk::ImageFormatGroup::bgra8888);
    EXPECT_EQ(frame.planes[0].width, 64);
    EXPECT_EQ(frame.planes[0].height, 48);
    // 64 pixels of 4 bytes need exactly 256 bytes, so these rows carry no padding.
    EXPECT_EQ(frame.planes[0].bytesPerRow, 256);
    // Pixel (30, 20): 20 rows of 256 bytes, plus 30 pixels of 4 bytes.
    const std::uint8_t* pixel = frame.planes[0].bytes.data() + 20 * 256 + 30 * 4;
    // The colour (10, 120, 240) is stored blue first, so the bytes read 240, 120, 10 and then an
    // opaque alpha of 255.
    EXPECT_NEAR(pixel[0], 240, 2);
    EXPECT_NEAR(pixel[1], 120, 2);
    EXPECT_NEAR(pixel[2], 10, 2);
    EXPECT_EQ(pixel[3], 255);
}

TEST(VirtualCamera, APictureOfAnotherShapeIsCutEquallyFromBothSides) {
    Pictures pictures;
    // 400 x 100: the centre 100 x 100 is kept, half red and half blue.
    VirtualCameraService service(sceneOf(pictures.split("wide.png", {400, 100})),
                                 {.frameSize = {100, 100}, .format = sdk::ImageFormatGroup::yuv420});
    Camera camera(service);
    camera.open();
    ASSERT_TRUE(camera.waitFrames(1));
    const QImage seen = camera.picture();
    // The centre 100 columns of the source are 150 to 249, so frame columns 0 to 49 come from the
    // red half and 50 to 99 from the blue half; columns 20 and 80 sit well inside each half.
    EXPECT_TRUE(near(seen.pixel(20, 50), Qt::red, 40)) << rgb(seen.pixel(20, 50));
    EXPECT_TRUE(near(seen.pixel(80, 50), Qt::blue, 40)) << rgb(seen.pixel(80, 50));
}

TEST(VirtualCamera, TheNextPictureReachesEveryOpenCameraAndWrapsAround) {
    Pictures pictures;
    auto scene = std::make_shared<VirtualScene>(
        QStringList{pictures.solid("1.png", QColor(200, 30, 30)), pictures.solid("2.png", QColor(30, 200, 30))});
    VirtualCameraService service(scene, {.frameSize = {32, 32}, .format = sdk::ImageFormatGroup::yuv420});
    // Two controllers on the same service, at camera indexes 0 and 1, share one scene.
    Camera back(service, 0), front(service, 1);
    back.open();
    front.open();
    ASSERT_TRUE(back.waitFrames(1));
    EXPECT_TRUE(near(back.picture().pixel(16, 16), QColor(200, 30, 30)));

    // A single showNext on the shared scene must change the frames of both open cameras.
    scene->showNext();
    EXPECT_TRUE(waitUntil([&] { return near(back.picture().pixel(16, 16), QColor(30, 200, 30)); }));
    EXPECT_TRUE(waitUntil([&] { return near(front.picture().pixel(16, 16), QColor(30, 200, 30)); }));
    scene->showNext();
    // With two sources, the second showNext wraps the index from 1 back to 0.
    EXPECT_EQ(scene->index(), 0);
    EXPECT_TRUE(waitUntil([&] { return near(back.picture().pixel(16, 16), QColor(200, 30, 30)); }));
}

TEST(VirtualCamera, ASceneIsTheFolderPicturesAndVideosInNameOrder) {
    Pictures pictures;
    pictures.solid("b.png", Qt::red);
    // b.png is made before a.jpg, so the expected order comes from the names and not from creation
    // order.
    pictures.solid("a.jpg", Qt::red);
    QFile notes(pictures.dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    const auto scene = VirtualScene::fromPath(pictures.dir.path());
    ASSERT_EQ(scene->sources().size(), 2);
    EXPECT_TRUE(scene->sources()[0].endsWith("a.jpg"));
    EXPECT_TRUE(scene->sources()[1].endsWith("b.png"));
    // A folder that does not exist throws rather than giving an empty scene.
    EXPECT_THROW(VirtualScene::fromPath(pictures.dir.filePath("missing")), std::runtime_error);
}

TEST(VirtualCamera, AListOfPathsPlaysInItsOrderEachSourceOnce) {
    Pictures pictures;
    const QString a = pictures.solid("a.png", Qt::red), b = pictures.solid("b.png", Qt::red);
    const QString c = pictures.solid("c.png", Qt::red);
    // The parts are taken in order and each source is kept once: c, then the folder's a, b and c
    // (the second c is dropped), then a again (dropped), giving c, a, b.
    const auto scene = VirtualScene::fromPath(c + "," + pictures.dir.path() + "," + a);
    QStringList names;
    for (const QString& source : scene->sources()) names << QFileInfo(source).fileName();
    EXPECT_EQ(names, (QStringList{"c.png", "a.png", "b.png"}));
    EXPECT_THROW(VirtualScene::fromPath(a + "," + pictures.dir.filePath("missing")), std::runtime_error);
    // A list with no paths in it throws, as does a list where any one entry is missing.
    EXPECT_THROW(VirtualScene::fromPath(","), std::runtime_error);
}

TEST(VirtualCamera, StateRulesOfTheController) {
    Pictures pictures;
    VirtualCameraService service(sceneOf(pictures.solid("a.png", Qt::gray)), {.frameSize = {32, 32}, .format = std::nullopt});
    Camera camera(service);
    auto& controller = *camera.controller;
    try {
        // Before initialize, starting a stream throws with the code checked below.
        controller.startImageStream([](const CameraFrame&) {});
        ADD_FAILURE() << "a stream before the camera opened";
    } catch (const CameraException& e) {
        EXPECT_EQ(e.code(), "Uninitialized CameraController");
    }
    camera.open();
    // A second stream on a camera that is already streaming also throws.
    EXPECT_THROW(controller.startImageStream([](const CameraFrame&) {}), CameraException);
    ASSERT_TRUE(camera.waitFrames(1));

    await(controller.dispose());
    EXPECT_TRUE(controller.isDisposed());
    // A released controller keeps its description and still reports itself initialised.
    EXPECT_TRUE(controller.value().isInitialized);
    EXPECT_EQ(controller.description(), service.options().cameras[0]);
    const int frames = camera.frames;
    // The pause gives a stream that was still running time to deliver frames, so an unchanged
    // count shows that delivery stopped.
    QTest::qWait(120);
    EXPECT_EQ(camera.frames, frames) << "no frame after the release";
    // A disposed controller cannot be opened again.
    EXPECT_THROW(await(controller.initialize()), CameraException);
}

TEST(VirtualCamera, AnUnreadablePictureFailsTheOpening) {
    Pictures pictures;
    QFile broken(pictures.dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    test::ConsoleCapture console;
    // Built with the service's default options, which differ from the other tests.
    VirtualCameraService service(sceneOf(broken.fileName()));
    Camera camera(service);
    try {
        await(camera.controller->initialize());
        ADD_FAILURE() << "opened";
    } catch (const CameraException& e) {
        // The failure carries the code virtualCameraSource and names the file. The controller
        // stays uninitialised and keeps an error description.
        EXPECT_EQ(e.code(), "virtualCameraSource");
        EXPECT_TRUE(e.description().contains("broken.png"));
    }
    EXPECT_FALSE(camera.controller->value().isInitialized);
    EXPECT_TRUE(camera.controller->value().errorDescription.has_value());
}

namespace {

struct ReadBack {
    int frames = 0;
    QSize size;
    QString codec;
};

// Counts the frames FFmpeg decodes from `path`.
ReadBack readBack(const QString& path) {
    ReadBack result;
    VideoFileReader reader(path);
    result.size = reader.size();
    result.codec = reader.codecName();
    while (reader.next()) ++result.frames;
    return result;
}

// Records while the stream delivers `count` frames; gives the file and the frames streamed meanwhile.
std::pair<QString, int> record(Camera& camera, int count) {
    // The counter is reset first, so only frames streamed between start and stop are counted for
    // comparison with the file.
    camera.framesWhileRecording = 0;
    await(camera.controller->prepareForVideoRecording());
    await(camera.controller->startVideoRecording());
    EXPECT_TRUE(camera.waitFrames(count));
    // stopVideoRecording yields the path of the finished file.
    QString path = await(camera.controller->stopVideoRecording());
    return {path, camera.framesWhileRecording};
}

}  // namespace

TEST(VirtualCamera, RecordingGivesAnMp4OfTheFramesPlayedMeanwhile) {
    // The same checks run for both frame layouts, each with a fresh service and picture folder.
    for (const auto format : {sdk::ImageFormatGroup::yuv420, sdk::ImageFormatGroup::bgra8888}) {
        SCOPED_TRACE(static_cast<int>(format));
        Pictures pictures;
        VirtualCameraService service(sceneOf(pictures.solid("a.png", QColor(220, 40, 40))),
                                     {.frameSize = {160, 288}, .format = format});
        Camera camera(service);
        camera.open();
        const auto [path, played] = record(camera, 12);

        // The recording lands in the run's private temporary folder.
        EXPECT_TRUE(path.startsWith(TemporaryDirectory::path() + "/")) << path.toStdString();
        EXPECT_TRUE(path.endsWith(".mp4"));
        EXPECT_FALSE(camera.controller->value().isRecordingVideo);
        const ReadBack video = readBack(path);
        EXPECT_EQ(video.codec, "h264");
        EXPECT_EQ(video.size, QSize(160, 288));
        // The file must hold exactly as many decoded frames as the stream delivered while the
        // recording was on.
        EXPECT_EQ(video.frames, played);
        // The file is deleted, so later tests that count REC_ files start from none.
        QFile::remove(path);
    }
}

TEST(VirtualCamera, AVideoIsPlayedFrameByFrame) {
    // A recording of a green picture, played back by a second camera.
    Pictures pictures;
    VirtualCameraService recorder(sceneOf(pictures.solid("g.png", QColor(40, 200, 60))),
                                  {.frameSize = {96, 96}, .format = sdk::ImageFormatGroup::yuv420});
    Camera source(recorder);
    source.open();
    const QString video = record(source, 6).first;
    // The recorder is released before playback starts, so the file is closed first.
    await(source.controller->dispose());

    // The frame size, 48 by 64, differs in both size and shape from the recorded 96 by 96. The
    // centre pixel must still be green, within a wider tolerance for the re-encoding.
    VirtualCameraService player(sceneOf(video), {.frameSize = {48, 64}, .format = sdk::ImageFormatGroup::yuv420});
    Camera camera(player);
    camera.open();
    ASSERT_TRUE(camera.waitFrames(10)) << "the video plays on from its start";
    EXPECT_EQ(camera.latest->width, 48);
    EXPECT_TRUE(near(camera.picture().pixel(24, 32), QColor(40, 200, 60), 20)) << rgb(camera.picture().pixel(24, 32));
    QFile::remove(video);
}

TEST(VirtualCamera, ARecordingNobodyStoppedIsThrownAwayWithTheCamera) {
    Pictures pictures;
    VirtualCameraService service(sceneOf(pictures.solid("a.png", Qt::gray)), {.frameSize = {64, 64}, .format = std::nullopt});
    Camera camera(service);
    camera.open();
    // Recording starts without prepareForVideoRecording, and exactly one REC_ file appears while
    // it runs.
    await(camera.controller->startVideoRecording());
    ASSERT_TRUE(camera.waitFrames(3));
    const QDir folder(TemporaryDirectory::path());
    ASSERT_EQ(folder.entryList({"REC_*"}).size(), 1);
    // Disposing the camera ends the recording and deletes its file instead of keeping it.
    await(camera.controller->dispose());
    EXPECT_FALSE(camera.controller->value().isRecordingVideo);
    EXPECT_TRUE(folder.entryList({"REC_*"}).isEmpty());
}

TEST(TemporaryDirectory, IsPrivateToTheProcessAndNotAFixedPath) {
    const QFileInfo dir(TemporaryDirectory::path());
    EXPECT_TRUE(dir.isDir());
    // No group or other permission bit may be set on the folder.
    EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // The folder is a subfolder and not the system temporary path itself; its name is "ekyc-"
    // followed by more characters.
    EXPECT_NE(dir.absoluteFilePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_TRUE(dir.fileName().startsWith("ekyc-"));
    EXPECT_GT(dir.fileName().size(), QString("ekyc-").size());
    // Repeated calls give the same folder for the whole run.
    EXPECT_EQ(TemporaryDirectory::path(), dir.absoluteFilePath()) << "one folder for the run";
    // Two calls with the same prefix and suffix must still give different paths.
    EXPECT_NE(TemporaryDirectory::uniqueFilePath("REC_", ".mp4"), TemporaryDirectory::uniqueFilePath("REC_", ".mp4"));
}
