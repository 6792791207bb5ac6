#pragma once
#include <QImage>

namespace ekyc::sdk {

// Turns a converted Android frame upright: rotates clockwise by the camera's sensor orientation.
QImage rotateBySensorOrientation(const QImage& image, int degrees);

}  // namespace ekyc::sdk
