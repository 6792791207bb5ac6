/*
 * Runs ekycMain against a scripted camera service. When listing the cameras throws, the error is
 * printed and the app still shows its window at the default size, with one route, and registers
 * that window as the root of AppConfig's build context. When listing succeeds, the app keeps the
 * list in the order the service gave it.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include "support/TestSupport.h"

#include "app/EKycApp.h"
#include "helpers/app_config.h"
#include "support/TestSupport.h"

using namespace ekyc;

namespace {

// availableCameras either throws a CameraException or returns a copy of list. createController is
// not reached in these tests, so it returns null.
class ScriptedCameraService : public CameraService {
public:
    bool fail = false;
    std::vector<CameraDescription> list;
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override {
        // Thrown inside a coroutine, the exception is stored in the task and rethrown where
        // ekycMain awaits it.
        if (fail) throw CameraException("CameraAccessDenied", "no permission");
        co_return std::vector<CameraDescription>(list);  // a copy: co_return of an lvalue moves it
    }
    std::shared_ptr<CameraController> createController(const CameraDescription&, ResolutionPreset, bool) override {
        return nullptr;
    }
};

}  // namespace

TEST(StartUp, ACameraErrorIsPrintedAndTheTreeMountsWithNoCameras) {
    test::ConsoleCapture console;
    ScriptedCameraService service;
    service.fail = true;
    auto app = test::await(ekycMain(service));
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->cameras().empty());
    EXPECT_TRUE(app->window().isVisible());
    EXPECT_EQ(app->window().size(), RootWindow::kDefaultSize);
    EXPECT_TRUE(console.contains("Error in fetching the cameras: CameraException(CameraAccessDenied, no permission)"));
    EXPECT_EQ(app->window().navigator().routes().size(), 1u);
    // The AppConfig singleton's build context must point at this app's own window.
    EXPECT_EQ(&AppConfig::instance().getBuildContext().rootWindow(), &app->window());
}

TEST(StartUp, TheCameraListIsKeptInTheServiceOrder) {
    ScriptedCameraService service;
    service.list = {{"back", CameraLensDirection::back, 90}, {"front", CameraLensDirection::front, 270}};
    auto app = test::await(ekycMain(service));
    EXPECT_EQ(app->cameras(), service.list);
}
