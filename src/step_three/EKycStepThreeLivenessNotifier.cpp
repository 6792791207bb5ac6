/*
 * Each setter stores its value and then notifies once; clearData resets both fields and also
 * notifies only once.
 */
#include "step_three/EKycStepThreeLivenessNotifier.h"

namespace ekyc {

void EKycStepThreeLivenessNotifier::setSaptureButtonState(int value) {
    saptureButtonState_ = value;
    notifyListeners();
}

void EKycStepThreeLivenessNotifier::setLivenessMessage(const QString& value) {
    livenessMessage_ = value;
    notifyListeners();
}

void EKycStepThreeLivenessNotifier::clearData() {
    saptureButtonState_ = kNotReady;
    livenessMessage_.clear();
    notifyListeners();
}

}  // namespace ekyc
