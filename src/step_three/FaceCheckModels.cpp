/*
 * Reads the detector path from the environment on each call. With no path set it returns the
 * bundled factory; otherwise it returns one that loads only the face-detection asset from that
 * file and passes every other asset to the bundled factory.
 */
#include "step_three/FaceCheckModels.h"

namespace ekyc {

QString faceDetectionModelFile() { return qEnvironmentVariable("EKYC_FACE_DETECTION_MODEL"); }

sdk::InterpreterFactory faceCheckModels() {
    const std::string detector = faceDetectionModelFile().toStdString();
    sdk::InterpreterFactory bundled = sdk::bundledModels();
    if (detector.empty()) return bundled;
    return [detector, bundled](const std::string& assetName) -> std::unique_ptr<tflr::Interpreter> {
        if (assetName == sdk::kFaceDetectionModel) return tflr::Interpreter::fromFile(detector);
        return bundled(assetName);
    };
}

}  // namespace ekyc
