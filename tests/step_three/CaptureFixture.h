#pragma once
// The module with virtual cameras filming the sample identity card, the stand-in models and one local
// back end per suite over real sockets; a lead registered through the back end, and step three open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/EKycApp.h"
#include "platform/BinaryMessenger.h"
#include "platform/Navigator.h"
#include "platform/virtual_camera/VirtualCameraService.h"
#include "step_three/EKycStepThreeCamera.h"
#include "step_three/EKycStepThreeNotifier.h"
#include "support/BackendProcess.h"
#include "support/TestSupport.h"
#include "support/Toasts.h"

namespace ekyc::test {

struct HostEvent {
    QString name;
    QString text;
};

// The sample pictures, in the folder's order.
enum Sample { kFront, kBack, kCutEdge, kHandCover, kGlare };

class CaptureFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the module with `cameras` virtual cameras (0, 1 or 2) filming `scene` (the sample folder
    // when empty), registers a lead and opens step three's introduction.
    void start(int cameras = 2, QStringList scene = {});
    // The same with cameras of another service.
    void startWith(CameraService& service);

    static BackendProcess& backend() { return *backend_; }
    Navigator& navigator() { return app_->window().navigator(); }
    QWidget* window() { return &app_->window(); }
    VirtualScene& scene() { return service_->scene(); }
    EKycStepThreeNotifier& holder() { return app_->providers().read<EKycStepThreeNotifier>(); }
    BuildContext context() { return app_->buildContext(); }

    QWidget* top() const;
    QStringList routeNames() const;
    bool waitForTop(const QString& name, int ms = 8000);
    EKycStepThreeCameraScreen* captureScreen() const;

    template <class T = QWidget>
    T* find(const QString& name, QWidget* root = nullptr) const {
        QWidget* in = root ? root : top();
        if (!in) return nullptr;
        for (T* w : in->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    template <class T = QWidget>
    T* need(const QString& name, QWidget* root = nullptr) const {
        T* w = nullptr;
        waitUntil([&] { return (w = find<T>(name, root)) != nullptr; }, std::chrono::milliseconds(3000));
        EXPECT_TRUE(w) << "no visible " << name.toStdString();
        return w;
    }
    static void click(QWidget* widget);

    // Opens the front capture screen from the introduction and waits for its live picture.
    EKycStepThreeCameraScreen* openFrontCapture();
    // Waits until the top capture screen's camera is open and streaming.
    bool waitForLivePicture(int ms = 8000);
    // Holds up a sample and waits until the top capture screen's latest frames show it.
    void holdUp(Sample sample);
    // Presses the shutter of the top capture screen.
    void shoot();
    QString bannerText() const;
    bool bannerShown() const;
    // Waits for the upload in progress to end.
    bool waitForUpload(int ms = 8000);

    std::vector<nlohmann::json> requestsTo(const std::string& path) const;
    QStringList eventNames() const;
    QString shot(const QString& name);

    std::vector<HostEvent> events;
    std::vector<Toast> toasts;
    std::unique_ptr<ConsoleCapture> console;
    QString pid;

    static inline const std::string kFrontPath = "user-api/lead-auth/private/api/pid/front";
    static inline const std::string kBackPath = "user-api/lead-auth/private/api/pid/back";

private:
    void registerLead();

    static inline std::unique_ptr<BackendProcess> backend_;
    std::unique_ptr<LocalBinaryMessenger> messenger_;
    std::unique_ptr<VirtualCameraService> ownService_;
    VirtualCameraService* service_ = nullptr;
    std::unique_ptr<EKycApp> app_;
};

}  // namespace ekyc::test
