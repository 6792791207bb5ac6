#pragma once
#include <QString>

#include "ekyc_sdk/ai_service/model_loader.h"

namespace ekyc {

// The models of the liveness page's face check: the bundled ones, except that the face detector comes
// from the file named by the deployment setting EKYC_FACE_DETECTION_MODEL when it is set. The bundled
// detector is a stand-in that answers the drawn sample pictures; a real camera needs a real detector
// (the published BlazeFace short-range model).
sdk::InterpreterFactory faceCheckModels();

// The configured face-detector file, or an empty string for the bundled one.
QString faceDetectionModelFile();

}  // namespace ekyc
