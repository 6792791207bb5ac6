#pragma once
// The published BlazeFace short-range model (scripts/setup.sh fetches it) and a real portrait to run
// it on. Tests that need them skip when either is missing.
#include <QFileInfo>
#include <QString>
#include <string>

namespace ekyc::test {

inline const QString kRealFaceModel = QStringLiteral(EKYC_TESTDATA_DIR "/mediapipe/face_detection_short_range.tflite");
// Debian's python-matplotlib-data ships this portrait (Grace Hopper, 512 x 600).
inline const char* const kPortrait = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
// Where the face is in the portrait, in fractions of its size: between the eyes and the mouth.
inline constexpr double kPortraitFaceX = 0.52, kPortraitFaceY = 0.40;

// Why the model or the portrait cannot be had here, with what brings it; empty when both are there.
inline std::string missingRealFaceInputs() {
    if (!QFileInfo::exists(kRealFaceModel))
        return "BlazeFace model missing (" + kRealFaceModel.toStdString() + "); run scripts/setup.sh";
    if (!QFileInfo::exists(QString::fromLatin1(kPortrait)))
        return std::string("photograph missing (") + kPortrait + "); install python-matplotlib-data";
    return {};
}

}  // namespace ekyc::test
