#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include <tflite_runner/Interpreter.h>

namespace ekyc::sdk {

// Asset names of the three bundled models (under "assets/").
inline constexpr const char* kFaceDetectionModel = "models/face_detection_back.tflite";
inline constexpr const char* kCardLivenessModel =
    "models/cardliveness_mymodel_12_mobilenetv2_26classes_finger_spotlight_04042022_1553.tflite";
inline constexpr const char* kFaceLivenessModel =
    "models/Faceliveness_mobilenetv2_0.25_mymodel_3_train_01042022_export_01042022.tflite";

// Creates the interpreter of a model asset; may throw. Tests hand in their own.
using InterpreterFactory = std::function<std::unique_ptr<tflr::Interpreter>(const std::string& assetName)>;

// The bundled models, resolved under the module's asset root.
InterpreterFactory bundledModels();

// Creates the interpreter on a later turn of the calling thread's event loop, so construction returns at
// once. A failure prints "Error while creating interpreter: " with the error and hands over nothing.
// Nothing happens if `owner` is destroyed first.
void loadModelLater(QObject* owner, InterpreterFactory factory, std::string assetName,
                    std::function<void(std::unique_ptr<tflr::Interpreter>)> done);

}  // namespace ekyc::sdk
