#include "ekyc_sdk/utils/frame_rotation.h"

#include <QTransform>

namespace ekyc::sdk {

QImage rotateBySensorOrientation(const QImage& image, int degrees) {
    const int turn = ((degrees % 360) + 360) % 360;
    if (turn == 0) return image;
    // Qt's y axis points down, so a positive angle turns clockwise; right angles take an exact path.
    return image.transformed(QTransform().rotate(turn));
}

}  // namespace ekyc::sdk
