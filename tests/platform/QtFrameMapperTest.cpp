// Qt Multimedia frames made here, in every pixel format the mapper accepts and with odd row strides
// (odd widths), mapped into the capture library's camera frames of both layouts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QVideoFrame>
#include <cstring>
#include <functional>

#include "ekyc_sdk/utils/inage_utils.h"
#include "platform/QtFrameMapper.h"
#include "support/TestSupport.h"

using namespace ekyc;
using VF = QVideoFrameFormat;

namespace {

// The odd width gives 51 chroma columns, the last of which covers column 100 alone; 34 rows give
// 17 chroma rows.
constexpr int kWidth = 101, kHeight = 34;

// Left of column 50 one colour, right of it another: given as RGB for the RGB formats and as YUV
// (full range) for the YUV ones.
struct Yuv {
    int y, u, v;
};
// QRgb values pack alpha, red, green and blue from the top byte down.
constexpr QRgb kLeft = 0xFFC82828, kRight = 0xFF2850DC;
constexpr Yuv kLeftYuv{90, 100, 200}, kRightYuv{160, 190, 70};
// kWidth / 2 is 50 by integer division, so columns 0 to 49 are left and the middle column 50
// belongs to the right.
bool isLeft(int x) { return x < kWidth / 2; }

// The capture library's conversion packs red in the lowest byte.
QRgb yuvColour(Yuv c) {
    const std::uint32_t packed = sdk::ImageUtils::yuv2rgb(c.y, c.u, c.v);
    // yuv2rgb packs red in bits 0 to 7, green in 8 to 15 and blue in 16 to 23, the reverse of
    // QRgb, so the bytes are unpacked and rebuilt with qRgb, which sets alpha to 255.
    return qRgb(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

// Writes a 32-bit RGB format from its memory byte order ("ARGB": alpha first).
std::function<void(QVideoFrame&)> rgbWriter(const char* order) {
    // order gives the four bytes of a pixel as they lie in memory; any letter other than R, G or B
    // (an A or an X) is written as 0xFF.
    return [order](QVideoFrame& f) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb c = isLeft(x) ? kLeft : kRight;
                // Rows are stepped by bytesPerLine rather than 4 * kWidth, so padded rows are
                // written correctly.
                uchar* px = f.bits(0) + y * f.bytesPerLine(0) + 4 * x;
                for (int i = 0; i < 4; ++i) {
                    switch (order[i]) {
                        case 'R': px[i] = uchar(qRed(c)); break;
                        case 'G': px[i] = uchar(qGreen(c)); break;
                        case 'B': px[i] = uchar(qBlue(c)); break;
                        default: px[i] = 0xFF;
                    }
                }
            }
    };
}

Yuv at(int x) { return isLeft(x) ? kLeftYuv : kRightYuv; }

void writeLuma(QVideoFrame& f) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) f.bits(0)[y * f.bytesPerLine(0) + x] = uchar(at(x).y);
}

// Planar 4:2:0, U in plane `uPlane` and V in the other.
std::function<void(QVideoFrame&)> planarWriter(int uPlane) {
    return [uPlane](QVideoFrame& f) {
        writeLuma(f);
        // Planes 1 and 2 hold chroma, so V is in 3 - uPlane: U in 1 puts V in 2 (YUV420P), U in 2
        // puts V in 1 (YV12).
        const int vPlane = 3 - uPlane;
        // Each chroma sample covers a 2x2 block and takes the colour of its left column 2x;
        // rounding up covers the odd last column and row.
        for (int y = 0; y < (kHeight + 1) / 2; ++y)
            for (int x = 0; x < (kWidth + 1) / 2; ++x) {
                f.bits(uPlane)[y * f.bytesPerLine(uPlane) + x] = uchar(at(2 * x).u);
                f.bits(vPlane)[y * f.bytesPerLine(vPlane) + x] = uchar(at(2 * x).v);
            }
    };
}

// Semi-planar 4:2:0, the U byte first (NV12) or second (NV21).
std::function<void(QVideoFrame&)> semiPlanarWriter(bool uFirst) {
    return [uFirst](QVideoFrame& f) {
        writeLuma(f);
        for (int y = 0; y < (kHeight + 1) / 2; ++y)
            for (int x = 0; x < (kWidth + 1) / 2; ++x) {
                // Plane 1 interleaves the two chroma bytes, so sample x is the pair starting at
                // byte 2 * x.
                uchar* pair = f.bits(1) + y * f.bytesPerLine(1) + 2 * x;
                pair[uFirst ? 0 : 1] = uchar(at(2 * x).u);
                pair[uFirst ? 1 : 0] = uchar(at(2 * x).v);
            }
    };
}

// Packed 4:2:2: "YUYV" or "UYVY" for each pair of pixels.
std::function<void(QVideoFrame&)> packedWriter(const char* order) {
    return [order](QVideoFrame& f) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; x += 2) {
                uchar* group = f.bits(0) + y * f.bytesPerLine(0) + 2 * x;
                int luma = 0;
                // luma counts the Y bytes already written, so the first Y is pixel x and the
                // second x + 1, clamped to column 100 for the odd width; both chroma bytes take
                // pixel x.
                for (int i = 0; i < 4; ++i) {
                    const Yuv c = at(std::min(x + luma, kWidth - 1));
                    if (order[i] == 'Y') {
                        group[i] = uchar(c.y);
                        ++luma;
                    } else {
                        group[i] = uchar(order[i] == 'U' ? at(x).u : at(x).v);
                    }
                }
            }
    };
}

// Y8 has luma only: 60 on the left and 200 on the right, expected below as those lumas with
// neutral chroma.
void writeGrey(QVideoFrame& f) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) f.bits(0)[y * f.bytesPerLine(0) + x] = uchar(isLeft(x) ? 60 : 200);
}

// The frame holds a compressed file rather than pixels; quality 100 keeps the decoded colours
// close to the two written ones.
void writeJpeg(QVideoFrame& f) {
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y) picture.setPixel(x, y, isLeft(x) ? kLeft : kRight);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 100);
    // ASSERT_LE returns from this function on failure, so the copy below never runs past the
    // mapped buffer.
    ASSERT_LE(bytes.size(), f.mappedBytes(0));
    std::memcpy(f.bits(0), bytes.constData(), std::size_t(bytes.size()));
}

// One accepted source format: how to fill a frame of it, and the colours its mapped frame should
// show on either side.
struct FormatCase {
    VF::PixelFormat format;
    const char* name;
    std::function<void(QVideoFrame&)> write;
    QRgb left, right;  // expected colours
};

std::vector<FormatCase> formatCases() {
    // YUV expectations go through the capture library's own conversion, so the test checks the
    // mapper's bytes rather than a second colour formula.
    const QRgb leftYuv = yuvColour(kLeftYuv), rightYuv = yuvColour(kRightYuv);
    // Chroma of 128 is neutral, which lets the Y8 greys be checked through the same YUV
    // conversion.
    const QRgb darkGrey = yuvColour({60, 128, 128}), lightGrey = yuvColour({200, 128, 128});
    return {
        {VF::Format_ARGB8888, "ARGB8888", rgbWriter("ARGB"), kLeft, kRight},
        {VF::Format_ARGB8888_Premultiplied, "ARGB8888_Premultiplied", rgbWriter("ARGB"), kLeft, kRight},
        {VF::Format_XRGB8888, "XRGB8888", rgbWriter("XRGB"), kLeft, kRight},
        {VF::Format_BGRA8888, "BGRA8888", rgbWriter("BGRA"), kLeft, kRight},
        {VF::Format_BGRA8888_Premultiplied, "BGRA8888_Premultiplied", rgbWriter("BGRA"), kLeft, kRight},
        {VF::Format_BGRX8888, "BGRX8888", rgbWriter("BGRX"), kLeft, kRight},
        {VF::Format_ABGR8888, "ABGR8888", rgbWriter("ABGR"), kLeft, kRight},
        {VF::Format_XBGR8888, "XBGR8888", rgbWriter("XBGR"), kLeft, kRight},
        {VF::Format_RGBA8888, "RGBA8888", rgbWriter("RGBA"), kLeft, kRight},
        {VF::Format_RGBX8888, "RGBX8888", rgbWriter("RGBX"), kLeft, kRight},
        {VF::Format_YUV420P, "YUV420P", planarWriter(1), leftYuv, rightYuv},
        {VF::Format_YV12, "YV12", planarWriter(2), leftYuv, rightYuv},
        {VF::Format_NV12, "NV12", semiPlanarWriter(true), leftYuv, rightYuv},
        {VF::Format_NV21, "NV21", semiPlanarWriter(false), leftYuv, rightYuv},
        {VF::Format_YUYV, "YUYV", packedWriter("YUYV"), leftYuv, rightYuv},
        {VF::Format_UYVY, "UYVY", packedWriter("UYVY"), leftYuv, rightYuv},
        {VF::Format_Y8, "Y8", writeGrey, darkGrey, lightGrey},
        {VF::Format_Jpeg, "Jpeg", writeJpeg, kLeft, kRight},
    };
}

// The frame is mapped for writing, filled by the case's writer and unmapped before it is returned,
// so the mapper finds it unmapped.
QVideoFrame makeFrame(const FormatCase& c) {
    VF format(QSize(kWidth, kHeight), c.format);
    format.setColorRange(VF::ColorRange_Full);
    QVideoFrame frame(format);
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    c.write(frame);
    frame.unmap();
    return frame;
}

// The colour a stream's frame shows at (x, y): through the capture library for YUV, read as
// blue, green, red bytes for BGRA.
QRgb colourAt(const sdk::CameraImage& image, int x, int y) {
    // BGRA is read directly: within a row of bytesPerRow, the pixel at 4 * x has blue at byte 0,
    // green at 1 and red at 2.
    if (image.format == sdk::ImageFormatGroup::bgra8888) {
        const std::uint8_t* px = image.planes[0].bytes.data() + y * image.planes[0].bytesPerRow + 4 * x;
        return qRgb(px[2], px[1], px[0]);
    }
    // YUV is turned into an image by the capture library, and the pixel is taken from that image.
    return sdk::ImageUtils::convertCameraImage(image)->pixel(x, y);
}

// Compares red, green and blue channel by channel; alpha is not looked at.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string rgb(QRgb c) {
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}

}  // namespace

TEST(QtFrameMapper, EveryAcceptedFormatReachesBothStreamLayoutsWithItsColours) {
    // Every format is mapped into both layouts, each by a mapper fixed to that target.
    for (const auto target : {sdk::ImageFormatGroup::yuv420, sdk::ImageFormatGroup::bgra8888}) {
        QtFrameMapper mapper(target);
        for (const FormatCase& c : formatCases()) {
            SCOPED_TRACE(std::string(c.name) + (target == sdk::ImageFormatGroup::yuv420 ? " to YUV" : " to BGRA"));
            ASSERT_TRUE(QtFrameMapper::accepts(c.format));
            const CameraFrame image = mapper.map(makeFrame(c));
            ASSERT_TRUE(image);
            EXPECT_EQ(image->format, target);
            EXPECT_EQ(image->width, kWidth);
            EXPECT_EQ(image->height, kHeight);
            // JPEG is lossy, so it gets twice the allowance of the other formats; columns 10 and
            // 91 keep clear of the colour edge at column 50.
            const int tolerance = c.format == VF::Format_Jpeg ? 12 : 6;
            // Rows 2, 17 and 31 sample the top, middle and bottom of the frame.
            for (int y : {2, kHeight / 2, kHeight - 3}) {
                EXPECT_TRUE(near(colourAt(*image, 10, y), c.left, tolerance)) << rgb(colourAt(*image, 10, y));
                EXPECT_TRUE(near(colourAt(*image, kWidth - 10, y), c.right, tolerance))
                    << rgb(colourAt(*image, kWidth - 10, y));
            }
        }
    }
}

TEST(QtFrameMapper, YuvAndBgraFramesArePlaneCopiesWithTheirOwnStrides) {
    struct PlaneCase {
        VF::PixelFormat format;
        sdk::ImageFormatGroup target;
        // For each camera-frame plane: source plane, first byte, bytes per pixel.
        std::vector<std::tuple<int, int, int>> planes;
    };
    // Tuples are source plane, byte offset into it and step: NV12's U starts at byte 0 of plane 1
    // and V at byte 1, both stepping 2; NV21 swaps the two offsets; YV12 takes U from plane 2.
    const PlaneCase cases[] = {
        {VF::Format_NV12, sdk::ImageFormatGroup::yuv420, {{0, 0, 1}, {1, 0, 2}, {1, 1, 2}}},
        {VF::Format_NV21, sdk::ImageFormatGroup::yuv420, {{0, 0, 1}, {1, 1, 2}, {1, 0, 2}}},
        {VF::Format_YUV420P, sdk::ImageFormatGroup::yuv420, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}},
        {VF::Format_YV12, sdk::ImageFormatGroup::yuv420, {{0, 0, 1}, {2, 0, 1}, {1, 0, 1}}},
        {VF::Format_BGRA8888, sdk::ImageFormatGroup::bgra8888, {{0, 0, 4}}},
        {VF::Format_BGRX8888, sdk::ImageFormatGroup::bgra8888, {{0, 0, 4}}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(int(c.format));
        ASSERT_TRUE(QtFrameMapper::copiesPlanes(c.format, c.target));
        FormatCase source;
        // Takes the writer for this format from the accepted list.
        for (const FormatCase& f : formatCases())
            if (f.format == c.format) source = f;
        QVideoFrame frame = makeFrame(source);
        const CameraFrame image = QtFrameMapper(c.target).map(frame);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->planes.size(), c.planes.size());
        // The source is mapped again for reading so its planes can be compared with the copies.
        ASSERT_TRUE(frame.map(QVideoFrame::ReadOnly));
        for (std::size_t p = 0; p < c.planes.size(); ++p) {
            const auto [from, skip, step] = c.planes[p];
            const sdk::Plane& plane = image->planes[p];
            // A copy keeps the source stride, padding included, instead of packing the rows.
            EXPECT_EQ(plane.bytesPerRow, frame.bytesPerLine(from)) << "plane " << p;
            EXPECT_EQ(plane.bytesPerPixel, step);
            // skip is taken off the mapped size, so comparing plane.bytes.size() bytes from bits +
            // skip stays inside the mapping.
            ASSERT_GE(frame.mappedBytes(from) - skip, int(plane.bytes.size()));
            EXPECT_EQ(std::memcmp(plane.bytes.data(), frame.bits(from) + skip, plane.bytes.size()), 0) << "plane " << p;
        }
        frame.unmap();
    }
    // The odd width gives odd strides: planar chroma rows of 59 bytes.
    QVideoFrame planar = makeFrame(formatCases()[10]);
    ASSERT_TRUE(planar.map(QVideoFrame::ReadOnly));
    EXPECT_EQ(planar.bytesPerLine(1) % 2, 1);
    planar.unmap();
}

TEST(QtFrameMapper, UnreadableFramesGiveNothing) {
    QtFrameMapper mapper(sdk::ImageFormatGroup::yuv420);
    // A default frame has no buffer and maps to an empty CameraFrame.
    EXPECT_FALSE(mapper.map(QVideoFrame()));
    // Formats outside the accepted list are refused both by accepts and by map.
    for (const auto format : {VF::Format_AYUV, VF::Format_IMC1, VF::Format_P010, VF::Format_YUV422P}) {
        EXPECT_FALSE(QtFrameMapper::accepts(format));
        EXPECT_FALSE(mapper.map(QVideoFrame(VF(QSize(16, 16), format))));
    }
    // A JPEG frame whose bytes are no picture.
    QVideoFrame jpeg(VF(QSize(16, 16), VF::Format_Jpeg));
    // The frame is allocated but never written, so map gives no frame for it.
    EXPECT_FALSE(mapper.map(jpeg));
}
