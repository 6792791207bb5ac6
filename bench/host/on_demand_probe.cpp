// One first use of what the module loads on demand, timed inside a running application and printed in
// milliseconds: "contract" (the web library, the OpenGL context it shares and the contract page),
// "virtual-camera" (the camera library and a virtual camera's controller) or "system-cameras" (the
// camera library and Qt Multimedia's camera list). The start-up benchmark runs it in fresh processes.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "platform/CameraBackends.h"
#include "platform/ProviderContainer.h"
#include "platform/RootWindow.h"
#include "step_four/ContractPageLoader.h"

using namespace ekyc;

int main(int argc, char** argv) {
    // As the host: the web engine cannot sandbox itself as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const char* what = argc > 1 ? argv[1] : "";
    ProviderContainer providers;
    RootWindow window;
    window.show();
    double ms = -1;
    QTimer::singleShot(0, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> page;
        std::unique_ptr<CameraService> cameras;
        std::shared_ptr<CameraController> controller;
        if (std::strcmp(what, "contract") == 0) {
            page.reset(createContractPage(BuildContext(&providers, &window)));
        } else if (std::strcmp(what, "virtual-camera") == 0) {
            cameras = makeVirtualCameraService(std::make_shared<VirtualScene>(QStringList{"none.png"}));
            controller = cameras->createController({QStringLiteral("virtual-back"), CameraLensDirection::back, 0},
                                                   ResolutionPreset::high, false);
        } else if (std::strcmp(what, "system-cameras") == 0) {
            cameras = makeSystemCameraService();
            QCoro::Task<std::vector<CameraDescription>> listing = cameras->availableCameras();  // lists at once
        }
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        controller.reset();
        page.reset();
        QCoreApplication::quit();
    });
    app.exec();
    if (ms < 0) {
        std::fprintf(stderr, "usage: on_demand_probe contract|virtual-camera|system-cameras\n");
        return 2;
    }
    // The module prints too: the figure is the last line.
    std::printf("\n%.1f\n", ms);
    return 0;
}
