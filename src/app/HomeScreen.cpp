/*
 * Supplies the first page of the flow: step one, given the camera list.
 */
#include "app/EKycApp.h"
#include "step_one/EKycStepOne.h"

namespace ekyc {

QWidget* createHomeScreen(const BuildContext& context, const std::vector<CameraDescription>& cameras) {
    return new EKycStepOne(context, cameras);
}

}  // namespace ekyc
