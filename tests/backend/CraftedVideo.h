#pragma once
// MP4 files with one H.264 picture written bit by bit, so that a test can make a file claim any
// dimensions without a picture of that size ever existing.
#include <QByteArray>
#include <QSize>

namespace ekyc::test {

// `coded`: what the H.264 sequence header says; `container`: what the MP4 track says. The picture's
// data after its header is junk that does not decode.
QByteArray craftedH264Mp4(QSize coded, QSize container);

// `streams` tracks alike, each of `pictures` pictures: the first an IDR picture when `startsWithKey`,
// all others P pictures, which refer to pictures that never came when no IDR picture came first.
QByteArray craftedH264Mp4(QSize coded, QSize container, int streams, int pictures, bool startsWithKey);

}  // namespace ekyc::test
