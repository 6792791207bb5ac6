// One first use of what the module loads on demand, timed inside a running application and printed in
// milliseconds: "contract" (the web library, the OpenGL context it shares and the contract page),
// "virtual-camera" (the camera library and a virtual camera's controller), "system-cameras" (the
// machine's camera list as the start-up reads it, from the video nodes) or "system-camera-open" (the
// camera library, Qt Multimedia and its camera list, up to the opening of the first listed camera or, with
// none, of a camera that is not there: what the first capture page pays). Qt Multimedia runs its ffmpeg
// backend, as in the host. The start-up benchmark runs it in fresh processes.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>
#include <memory>
#include <unistd.h>

#include "platform/CameraBackends.h"
#include "platform/ProviderContainer.h"
#include "platform/RootWindow.h"
#include "step_four/ContractPageLoader.h"

using namespace ekyc;

int main(int argc, char** argv) {
    // As the host: the web engine cannot sandbox itself as root; Qt Multimedia's backend is ffmpeg.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what != "contract" && what != "virtual-camera" && what != "system-cameras" && what != "system-camera-open") {
        std::fprintf(stderr, "usage: on_demand_probe contract|virtual-camera|system-cameras|system-camera-open\n");
        return 2;
    }
    ProviderContainer providers;
    RootWindow window;
    window.show();
    double ms = -1;
    auto run = [&]() -> QCoro::Task<void> {
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> page;
        std::unique_ptr<CameraService> cameras;
        std::shared_ptr<CameraController> controller;
        if (what == "contract") {
            page.reset(createContractPage(BuildContext(&providers, &window)));
        } else if (what == "virtual-camera") {
            cameras = makeVirtualCameraService(std::make_shared<VirtualScene>(QStringList{"none.png"}));
            controller = cameras->createController({QStringLiteral("virtual-back"), CameraLensDirection::back, 0},
                                                   ResolutionPreset::high, false);
        } else if (what == "system-cameras") {
            cameras = makeSystemCameraService();
            QCoro::Task<std::vector<CameraDescription>> listing = cameras->availableCameras();
            co_await std::move(listing);
        } else if (what == "system-camera-open") {
            cameras = makeSystemCameraService();
            QCoro::Task<std::vector<CameraDescription>> listing = cameras->availableCameras();
            const std::vector<CameraDescription> listed = co_await std::move(listing);
            CameraDescription camera{QStringLiteral("/dev/no-camera"), CameraLensDirection::external, 0};
            if (!listed.empty()) camera = listed.front();
            controller = cameras->createController(camera, ResolutionPreset::high, false);
            try {
                QCoro::Task<void> opening = controller->initialize();
                co_await std::move(opening);
            } catch (const CameraException&) {
                // No camera here: Qt Multimedia has loaded and listed all the same.
            }
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            QCoro::Task<void> closing = controller->dispose();
            co_await std::move(closing);
        }
        if (ms < 0) ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        controller.reset();
        page.reset();
        QCoreApplication::quit();
    };
    QTimer::singleShot(0, [&] { run(); });
    app.exec();
    // The module prints too: the figure is the last line.
    std::printf("\n%.1f\n", ms);
    return 0;
}
