// Writes the project's model files.
//   model_writer stand-ins <asset folder>   the three tiny stand-in models under <asset folder>/models/
//   model_writer full-size <folder>         random-weight MobileNetV2- and BlazeFace-shaped models
//   model_writer fuzz-seeds <folder>        small models that start the loader's fuzzing

#include "model_writer/Models.h"
#include "model_writer/TfliteWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Makes the parent folders first, so a target path whose folders do not exist yet can still be
// written, then serialises the network and writes the bytes, printing the byte count for each
// file.
void write(const std::filesystem::path& path, const mw::Network& network) {
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = mw::writeTflite(network);
    mw::writeFile(path.string(), bytes);
    std::printf("wrote %s (%zu bytes)\n", path.string().c_str(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    // Usage errors and unknown modes return 2, a thrown exception returns 1, and success returns
    // 0.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s stand-ins|full-size|fuzz-seeds <folder>\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const std::filesystem::path folder = argv[2];
    // The first write that throws stops the remaining writes of the mode, and files written before
    // it stay on disk.
    try {
        if (mode == "stand-ins") {
            write(folder / mw::kFaceDetectorAsset, mw::tinyFaceDetector());
            write(folder / mw::kCardClassifierAsset, mw::tinyCardClassifier());
            write(folder / mw::kLivenessClassifierAsset, mw::tinyLivenessClassifier());
        } else if (mode == "full-size") {
            write(folder / "mobilenetv2_1.0_224_26classes.tflite", mw::mobileNetV2({224, 1.0f, 26, 1}));
            write(folder / "mobilenetv2_0.25_224_6classes.tflite", mw::mobileNetV2({224, 0.25f, 6, 2}));
            write(folder / "blazeface_256_fp16.tflite", mw::blazeFace({256, 3, true}));
        } else if (mode == "fuzz-seeds") {
            write(folder / "operator_sampler.tflite", mw::operatorSampler());
            write(folder / "card_classifier.tflite", mw::tinyCardClassifier());
            write(folder / "liveness_classifier.tflite", mw::tinyLivenessClassifier());
            write(folder / "huge_outputs.tflite", mw::hugeOutputs(8));
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "model_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
