#pragma once
// The networks the project writes: tiny stand-ins with designed weights whose answers depend on the
// picture (assets/models/), and full-size random-weight graphs shaped like the real ones (benchmarks,
// exactness tests).

#include "model_writer/Network.h"

#include <array>
#include <string>
#include <vector>

namespace mw {

inline constexpr const char* kFaceDetectorAsset = "models/face_detection_back.tflite";
inline constexpr const char* kCardClassifierAsset =
    "models/cardliveness_mymodel_12_mobilenetv2_26classes_finger_spotlight_04042022_1553.tflite";
inline constexpr const char* kLivenessClassifierAsset =
    "models/Faceliveness_mobilenetv2_0.25_mymodel_3_train_01042022_export_01042022.tflite";

// Finds skin-coloured blobs (discs, ellipses) in a [1,256,256,3] picture scaled to -1..1 and answers
// with BlazeFace's 896 anchors: [1,896,16] box and keypoint offsets in pixels, [1,896,1] logits.
Network tinyFaceDetector();
// 26 scores from the mean colour of a [1,224,224,3] picture in 0..255 (see cardColourTable()).
Network tinyCardClassifier();
// 6 scores (VALID, HAND, MASK, SUNGLASSES, COVER, a sixth class) from colour cues of a [1,224,224,3]
// picture in 0..255.
Network tinyLivenessClassifier();

// The mean colour each card class answers to: channels bucketed 0 (< 64), 128, 255 (>= 192).
struct CardColour {
    int classIndex;
    std::array<int, 3> rgb;
};
const std::vector<CardColour>& cardColourTable();

struct MobileNetV2Options {
    int inputSize = 224;
    float alpha = 1.0f;
    int classes = 26;
    unsigned seed = 1;
};
Network mobileNetV2(const MobileNetV2Options& options);

struct BlazeFaceOptions {
    int inputSize = 256;
    unsigned seed = 1;
    bool halfWeights = true;  // fp16 weights behind DEQUANTIZE, as in the published models
};
Network blazeFace(const BlazeFaceOptions& options);

// A small graph using every supported operator, with fp16 weights: a seed for fuzzing the loader.
Network operatorSampler();
// A tiny graph declaring `count` outputs of [1,16384,16384,1], each the input resized: a seed for
// fuzzing the loader's bound on what a model needs allocated.
Network hugeOutputs(int count);

}  // namespace mw
