#pragma once
#include <QDir>

namespace samples {

// Draws the face pictures and the turning-head video into `out`; 0 on success.
int drawFaces(const QDir& out);

}  // namespace samples
