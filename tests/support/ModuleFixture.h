#pragma once
// The whole module (EKycApp) in its phone window against one local back end per test suite over real
// sockets, with the host's side of the channels on an in-process messenger. Derived fixtures answer
// the host's channels and start the module.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/EKycApp.h"
#include "platform/BinaryMessenger.h"
#include "platform/Navigator.h"
#include "support/BackendProcess.h"
#include "support/NavigatorProbe.h"
#include "support/TestSupport.h"
#include "support/Toasts.h"

namespace ekyc::test {

class ModuleFixture : public ::testing::Test, public NavigatorProbe {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // The back end's journal and scripts cleared, the console captured, toasts short, the module
    // pointed at the back end with no session, the desktop platform and a fresh messenger.
    void SetUp() override;
    // The module goes first, then the messenger; the settings return to their defaults.
    void TearDown() override;

    // Shows `app` as the module under test and waits until it has read the host's configuration.
    void launch(std::unique_ptr<EKycApp> app);
    // The module is gone (a test starts it again).
    void dropApp();
    bool hasApp() const { return app_ != nullptr; }

    static BackendProcess& backend() { return *backend_; }
    BinaryMessenger& hostSide() { return messenger_->hostSide(); }
    EKycApp& app() const { return *app_; }
    BuildContext context() const { return app_->buildContext(); }
    Navigator& navigator() const { return app_->window().navigator(); }
    QWidget* window() const { return &app_->window(); }
    RootWindow& probedWindow() const override { return app_->window(); }

    // Requests the client made to `path` (journal entries), in order.
    std::vector<nlohmann::json> requestsTo(const std::string& path) const { return backend_->requestsTo(path); }

    std::vector<HostEvent> events;
    std::vector<Toast> toasts;
    std::unique_ptr<ConsoleCapture> console;

private:
    static inline std::unique_ptr<BackendProcess> backend_;
    std::unique_ptr<LocalBinaryMessenger> messenger_;
    std::unique_ptr<EKycApp> app_;
};

}  // namespace ekyc::test
