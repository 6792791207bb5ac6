// The contract's web view and the camera services come from libraries of their own that the module
// loads when they are first needed. This program is linked to the module alone: it has neither library
// before, finds both in the build and gets working objects from them; a library that is not there is a
// clear failure, never a crash. The camera lists of the start come without the camera library.
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/EKycApp.h"
#include "helpers/app_config.h"
#include "platform/CameraBackends.h"
#include "platform/OnDemandCameraService.h"
#include "platform/OnDemandLibrary.h"
#include "platform/V4l2CameraList.h"
#include "platform/ProviderContainer.h"
#include "platform/RootWindow.h"
#include "step_four/ContractPageLoader.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::await;
using ekyc::test::waitUntil;

namespace {

bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

TEST(OnDemandLoading, TheContractPageBringsTheWebEngine) {
    EXPECT_FALSE(mapped("libekyc_web.so"));
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
    // A back end that refuses at once: the page's load ends quickly.
    qputenv("EKYC_BASE_URL_DEV", "http://127.0.0.1:9/");
    AppConfig::instance().setConfig(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, QStringLiteral("dev"));
    ProviderContainer providers;
    RootWindow window;
    QWidget* page = createContractPage(BuildContext(&providers, &window));
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->metaObject()->className(), "ekyc::EKycContract");
    EXPECT_TRUE(mapped("libekyc_web.so"));
    EXPECT_TRUE(mapped("libQt6WebEngineCore"));
    QSignalSpy loaded(page, SIGNAL(pageLoaded(bool)));
    EXPECT_TRUE(loaded.wait(60'000)) << "the web view never finished its load";
    delete page;
    qunsetenv("EKYC_BASE_URL_DEV");
}

TEST(OnDemandLoading, VirtualCamerasAreListedBeforeTheirLibraryComes) {
    const auto scene = VirtualScene::fromPath(QStringLiteral(EKYC_DEFAULT_ASSET_ROOT "/assets/samples/face/01-face.png"));
    const std::unique_ptr<CameraService> service = makeVirtualCameraService(scene, {.frameSize = {64, 64}, .format = std::nullopt});
    const std::vector<CameraDescription> cameras = await(service->availableCameras());
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].name, "virtual-back");
    EXPECT_EQ(cameras[1].lensDirection, CameraLensDirection::front);
    EXPECT_FALSE(mapped("libekyc_cameras.so"));
    EXPECT_FALSE(mapped("libavcodec"));

    const std::shared_ptr<CameraController> controller = service->createController(cameras[0], ResolutionPreset::high, false);
    EXPECT_TRUE(mapped("libekyc_cameras.so"));
    await(controller->initialize());
    int frames = 0;
    controller->startImageStream([&frames](const CameraFrame& frame) { frames += frame && frame->width == 64; });
    EXPECT_TRUE(waitUntil([&] { return frames >= 3; }, std::chrono::seconds(60)));
    controller->stopImageStream();
    await(controller->dispose());
}

// The media backend of the host, for one test.
class MediaBackend {
public:
    explicit MediaBackend(const char* name)
        : saved_(qgetenv("QT_MEDIA_BACKEND")), wasSet_(qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        if (name)
            qputenv("QT_MEDIA_BACKEND", name);
        else
            qunsetenv("QT_MEDIA_BACKEND");
    }
    ~MediaBackend() {
        if (wasSet_)
            qputenv("QT_MEDIA_BACKEND", saved_);
        else
            qunsetenv("QT_MEDIA_BACKEND");
    }

private:
    QByteArray saved_;
    bool wasSet_;
};

TEST(OnDemandLoading, SystemCamerasAreListedFromTheVideoNodesUnderTheFfmpegBackend) {
    const MediaBackend ffmpeg("ffmpeg");
    const std::unique_ptr<CameraService> service = makeSystemCameraService();
    // This machine may have no camera: the list is what the video nodes give, without an error.
    const std::vector<CameraDescription> listed = await(service->availableCameras());
    EXPECT_FALSE(mapped("libekyc_cameras.so"));
    EXPECT_FALSE(mapped("libQt6Multimedia"));
    EXPECT_FALSE(mapped("libavcodec"));

    // The first camera brings the library; Qt Multimedia then lists the same cameras by the same names.
    CameraDescription camera{QStringLiteral("/dev/no-camera"), CameraLensDirection::external, 0};
    if (!listed.empty()) camera = listed.front();
    const std::shared_ptr<CameraController> controller =
        service->createController(camera, ResolutionPreset::high, false);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(mapped("libekyc_cameras.so"));
    EXPECT_TRUE(mapped("libQt6Multimedia"));
    EXPECT_EQ(await(service->availableCameras()), listed);
}

TEST(OnDemandLoading, SystemCamerasAreListedThroughTheirLibraryUnderAnotherBackend) {
    const MediaBackend qtDefault(nullptr);
    EXPECT_FALSE(mapped("libQt6Multimedia"));
    const std::unique_ptr<CameraService> service = makeSystemCameraService();
    // This machine may have no camera: the list is what Qt Multimedia finds, without an error.
    EXPECT_NO_THROW(await(service->availableCameras()));
    EXPECT_TRUE(mapped("libekyc_cameras.so"));
    EXPECT_TRUE(mapped("libQt6Multimedia"));
}

TEST(OnDemandLoading, AnUnreadableDeviceFolderIsPrintedAsACameraErrorAndTheFirstPageComes) {
    test::ConsoleCapture console;
    const QString folder = QStringLiteral("/nonexistent-video-nodes");
    OnDemandCameraService service(
        [] {
            ADD_FAILURE() << "the camera library was asked for";
            return std::unique_ptr<CameraService>();
        },
        [folder] { return V4l2CameraList(folder).cameras(); });
    const std::unique_ptr<EKycApp> app = await(ekycMain(service));
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->cameras().empty());
    EXPECT_TRUE(app->window().isVisible());
    EXPECT_TRUE(console.contains("Error in fetching the cameras: CameraException(cameraListUnavailable, cannot read " +
                                 folder + ": No such file or directory)"))
        << console.joined().toStdString();
    EXPECT_FALSE(service.isLoaded());
    EXPECT_FALSE(mapped("libekyc_cameras.so"));
}

TEST(OnDemandLoading, AVirtualSceneOfPngPicturesAndVideosLoadsNoImagePlugin) {
    const QString samples = QStringLiteral(EKYC_DEFAULT_ASSET_ROOT "/assets/samples");
    const auto scene = VirtualScene::fromPath(samples + "/face," + samples + "/id_card");
    EXPECT_EQ(scene->sources().size(), 15);
    EXPECT_TRUE(scene->sources().contains(samples + "/face/10-turning-head.mp4"));
    EXPECT_FALSE(mapped("/imageformats/"));
}

TEST(OnDemandLoading, AMissingLibraryOrFunctionIsSaidAsSuch) {
    const OnDemandLibrary missing(QStringLiteral("ekyc_missing"));
    EXPECT_EQ(missing.path(), OnDemandLibrary::moduleFolder() + "/libekyc_missing.so");
    try {
        missing.resolve("anything");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("libekyc_missing.so"), std::string::npos) << e.what();
    }
    EXPECT_THROW(OnDemandLibrary(QStringLiteral("ekyc_cameras")).resolve("no_such_function"), std::runtime_error);

    OnDemandCameraService service([] {
        OnDemandLibrary(QStringLiteral("ekyc_missing")).resolve("anything");
        return std::unique_ptr<CameraService>();
    });
    try {
        await(service.availableCameras());
        ADD_FAILURE() << "no camera error";
    } catch (const CameraException& e) {
        EXPECT_EQ(e.code(), "cameraServiceUnavailable");
        EXPECT_TRUE(e.description().contains("libekyc_missing.so")) << e.description().toStdString();
    }
    EXPECT_THROW(service.createController({QStringLiteral("any"), CameraLensDirection::back, 0}, ResolutionPreset::high, false),
                 CameraException);
    EXPECT_FALSE(service.isLoaded());
}

}  // namespace
