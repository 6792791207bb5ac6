#include "app/EKycApp.h"

#include <exception>

#include "app/QtMessageConsole.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "helpers/app_config.h"
#include "platform/Console.h"
#include "platform/TemporaryDirectory.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_three/EKycStepThreeLivenessNotifier.h"
#include "step_three/EKycStepThreeNotifier.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/fee_modal/FeeDetailModalNotifier.h"

namespace ekyc {

EKycApp::EKycApp(std::vector<CameraDescription> cameras, CameraService* cameraService)
    : cameras_(std::move(cameras)), cameraService_(cameraService), window_(std::make_unique<RootWindow>()) {
    AppConfig::instance().setCameraService(cameraService_);
    registerStateHolders();
    buildHome();
}

EKycApp::~EKycApp() = default;

void EKycApp::setCloseHandler(std::function<void()> handler) {
    window_->navigator().setSystemPopHandler(std::move(handler));
}

template <class Holder>
void EKycApp::registerLeadHolder() {
    providers_.registerType<Holder>([this] {
        auto holder = std::make_unique<Holder>();
        QObject::connect(&providers_.read<EKycStepOneNotifier>(), &EKycStepOneNotifier::leadStarted, holder.get(),
                         &Holder::forgetLead);
        return holder;
    });
}

// One holder per step, in the flow's order; each is made on first look-up. The fee table and the
// video page's button and message (reset by each visit of the page) belong to no lead.
void EKycApp::registerStateHolders() {
    providers_.registerType<EKycStepOneNotifier>();
    registerLeadHolder<EKycOTPNotifier>();
    providers_.registerType<FeeDetailModalNotifier>();
    registerLeadHolder<EKycStepTwoNotifier>();
    registerLeadHolder<EKycStepFourNotifier>();
    registerLeadHolder<EKycStepThreeNotifier>();
    providers_.registerType<EKycStepThreeLivenessNotifier>();
}

void EKycApp::buildHome() {
    const BuildContext context = buildContext();
    AppConfig::instance().setBuildContext(context);
    window_->navigator().push(createHomeScreen(context, cameras_));
}

namespace {

// Photos of an earlier run that was killed or crashed go before this run makes its own folder.
void prepareTemporaryFolder() {
    try {
        TemporaryDirectory::removeLeftovers();
        TemporaryDirectory::path();
    } catch (const std::exception& e) {
        Console::print(QStringLiteral("Temporary folder: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

QCoro::Task<std::unique_ptr<EKycApp>> ekycMain(CameraService& cameraService) {
    QtMessageConsole::install();
    prepareTemporaryFolder();
    std::vector<CameraDescription> cameras;
    try {
        cameras = co_await cameraService.availableCameras();
    } catch (const CameraException& e) {
        Console::print(QStringLiteral("Error in fetching the cameras: ") + QString::fromUtf8(e.what()));
    }
    auto app = std::make_unique<EKycApp>(std::move(cameras), &cameraService);
    app->window().show();
    co_return app;
}

}  // namespace ekyc
