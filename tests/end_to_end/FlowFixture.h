#pragma once
// The module as the host program runs it: the host's side of the four channels, virtual cameras
// filming the project's sample pictures, and the local back end. Helpers walk each page of the flow
// with real mouse and key events, and save a picture of every page in order.
#include <memory>

#include "HostChannels.h"
#include "RegistrationFixture.h"
#include "platform/virtual_camera/VirtualCameraService.h"

namespace ekyc::test {

class FlowFixture : public RegistrationFixture {
protected:
    void installHost(BinaryMessenger& host) override;
    std::unique_ptr<EKycApp> makeApp() override;
    void SetUp() override;
    void TearDown() override;

    // Holds up the sample picture `name` (its file name without the folder) before the cameras.
    void holdUp(const QString& name);
    // A picture of the top page, numbered in the order of the walk.
    void page(const QString& name);

    // Each walks one page and leaves the next one on top.
    void walkRegistration(const QString& phone, const QString& pid);
    void walkAccountNumber();
    void walkDocument();
    void walkLiveness();
    void walkPersonalDetails();
    void walkServices();
    void walkConfirmationAndContract();
    void walkFinalOtp();

    // A lead registered, confirmed and taken through the step services up to `lastStep`.
    void prepareLead(const QString& lastStep, bool specialNumber, QString& phone, QString& pid);

    std::vector<QString> results;  // what the host received on channel "success"
    QString walkName = QStringLiteral("flow");

private:
    void shootFor(const QString& screen);

    std::unique_ptr<HostChannels> host_;
    std::shared_ptr<VirtualScene> scene_;
    std::unique_ptr<VirtualCameraService> cameras_;
    int pageNumber_ = 0;
};

}  // namespace ekyc::test
