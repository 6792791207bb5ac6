#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <vector>
#include <qcoro/qcorotask.h>

#include "platform/BuildContext.h"
#include "platform/CameraService.h"
#include "platform/ProviderContainer.h"
#include "platform/RootWindow.h"

namespace ekyc {

// The root of the module's screen tree: the state holders, the loading overlay, the
// navigator with the home page, in one phone-sized window.
class EKycApp : public QObject {
    Q_OBJECT
public:
    explicit EKycApp(std::vector<CameraDescription> cameras, CameraService* cameraService = nullptr);
    ~EKycApp() override;

    RootWindow& window() { return *window_; }
    ProviderContainer& providers() { return providers_; }
    BuildContext buildContext() { return BuildContext(&providers_, window_.get()); }
    const std::vector<CameraDescription>& cameras() const { return cameras_; }
    CameraService* cameraService() const { return cameraService_; }

    // The system's "leave the module": the host decides what closing means.
    void setCloseHandler(std::function<void()> handler);

private:
    void registerStateHolders();
    // Registers a holder that keeps what belongs to one lead: it forgets it when step one says that
    // another lead has started.
    template <class Holder>
    void registerLeadHolder();
    void buildHome();

    std::vector<CameraDescription> cameras_;
    CameraService* cameraService_;
    ProviderContainer providers_;
    std::unique_ptr<RootWindow> window_;
};

// Start-up: sends Qt's own messages through the console's mask, removes the temporary folders earlier
// runs left behind and makes this run's, reads the camera list (a camera error is printed and the list
// stays empty), then mounts the root tree and shows it.
QCoro::Task<std::unique_ptr<EKycApp>> ekycMain(CameraService& cameraService);

// The first screen, shown by the home builder with the camera list.
QWidget* createHomeScreen(const BuildContext& context, const std::vector<CameraDescription>& cameras);

}  // namespace ekyc
