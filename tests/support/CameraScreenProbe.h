#pragma once
// Waiting on the camera of a capture or video page as a customer waits for the picture.
#include <chrono>

#include "step_three/EKycStepThreeCamera.h"
#include "step_three/EKycStepThreeLiveness.h"
#include "support/TestSupport.h"

namespace ekyc::test {

// Whether the capture screen's camera is open and streaming (not between two cameras).
inline bool showsLivePicture(const EKycStepThreeCameraScreen& screen) {
    return screen.isCameraInitialized() && screen.latestFrame() && !screen.isSwitchingCamera();
}

// Frames already on their way still show the old scene; three new ones surely do not. These wait for
// three frames newer than the one the page holds now.
inline bool waitForFreshFrames(const EKycStepThreeCameraScreen& screen) {
    int fresh = 0;
    const sdk::CameraImage* last = screen.latestFrame().get();
    return waitUntil([&] {
        const sdk::CameraImage* now = screen.latestFrame().get();
        if (now && now != last) {
            last = now;
            ++fresh;
        }
        return fresh >= 3;
    });
}

inline bool waitForFreshFrames(const EKycStepThreeLiveness& page) {
    const long from = page.framesSeen();
    return waitUntil([&] { return page.framesSeen() >= from + 3; });
}

}  // namespace ekyc::test
