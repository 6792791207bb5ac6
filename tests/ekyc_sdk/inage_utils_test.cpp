/*
 * Tests the image conversion helpers: the per-pixel yuv2rgb formula, the fast YUV 4:2:0 and BGRA
 * frame conversions, cropping to the mask rectangle and the clockwise sensor turn. The fast
 * conversions are checked pixel for pixel, either against yuv2rgb itself or against the plain
 * loops in reference_conversion.h. The checks cover pixel strides, padded rows, odd sizes, and
 * malformed frames that must throw ImageConversionError. Crop and turn tests use a coordinate
 * image, so the first pixel of a result tells where it was taken from. Every compared image is
 * RGBA8888.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <cstring>

#include "ekyc_sdk/utils/frame_rotation.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "frames.h"
#include "reference_conversion.h"

namespace ekyc::sdk {
namespace {

// Reads the four RGBA bytes of pixel (x, y) as one word in host byte order, the same packing
// yuv2rgb returns, so the two compare directly; on a little-endian host the low byte is red.
std::uint32_t pixelAt(const QImage& image, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, image.constScanLine(y) + 4 * x, 4);
    return v;
}

// Compares pixel by pixel so a failure names the first differing pixel.
void expectSameImage(const QImage& actual, const QImage& expected) {
    // ASSERT only returns from this helper, so a size or format mismatch stops the comparison
    // before any scan line is read past the smaller image.
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_EQ(actual.format(), QImage::Format_RGBA8888);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (pixelAt(actual, x, y) != pixelAt(expected, x, y)) {
                // FAIL returns at the first difference, so a broken conversion reports one pixel
                // instead of thousands.
                FAIL() << "pixel (" << x << ", " << y << "): " << std::hex << pixelAt(actual, x, y) << " != "
                       << pixelAt(expected, x, y);
            }
}

TEST(Yuv2Rgb, KnownValues) {
    struct Case {
        int y, u, v;
        std::uint32_t pixel;
    };
    // Read as a little-endian word, 0xFF807E81 is red 0x81 = 129, green 0x7E = 126, blue 0x80 =
    // 128, alpha 0xFF opaque.
    for (const Case& c : {Case{128, 128, 128, 0xFF807E81u}, Case{0, 0, 0, 0xFF008700u}, Case{255, 255, 255, 0xFFFF75FFu}})
        EXPECT_EQ(ImageUtils::yuv2rgb(c.y, c.u, c.v), c.pixel) << c.y << "," << c.u << "," << c.v;
}

TEST(Yuv2Rgb, RoundsHalvesAwayFromZero) {
    // r = 128 + 128*1436/1024 - 179 = 128.5 exactly, so red is 129, not 128.
    EXPECT_EQ(ImageUtils::yuv2rgb(128, 128, 128) & 0xFF, 129u);
}

// Every (Y, U, V) triple through the fast conversion, against the per-pixel formula. Each frame holds all
// 65,536 (U, V) pairs as 256 x 256 chroma samples, each 2 x 2 luma block four consecutive Y values.
TEST(ConvertYuv420, BitExactOverEveryYuvTriple) {
    // The 64 frames together cover luma 0 to 255: block 5 holds Y 20 to 23, so pixel (3, 2) has Y
    // 20 + 1 + 0 = 21 with U 1 and V 1.
    for (int block = 0; block < 64; ++block) {
        const CameraImage frame = test::yuvFrame(
            512, 512, [block](int x, int y) { return static_cast<std::uint8_t>(4 * block + (x & 1) + 2 * (y & 1)); },
            [](int x, int) { return static_cast<std::uint8_t>(x); },
            [](int, int y) { return static_cast<std::uint8_t>(y); });
        const QImage image = ImageUtils::convertYUV420ToImage(frame);
        ASSERT_EQ(image.size(), QSize(512, 512));
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                const int luma = 4 * block + (x & 1) + 2 * (y & 1);
                // The chroma sample under pixel (x, y) is (x / 2, y / 2), which the generators
                // above fill with U = x / 2 and V = y / 2.
                const std::uint32_t expected = ImageUtils::yuv2rgb(luma, x / 2, y / 2);
                if (pixelAt(image, x, y) != expected)
                    FAIL() << "Y " << luma << " U " << x / 2 << " V " << y / 2 << ": " << std::hex << pixelAt(image, x, y)
                           << " != " << expected;
            }
    }
}

TEST(ConvertYuv420, MatchesPlainLoopForStridesAndOddSizes) {
    struct Case {
        int width, height, pixelStride, padding;
    };
    // Widths cover the 32- and 16-pixel SIMD blocks and every tail.
    const Case cases[] = {{1280, 720, 1, 0}, {1280, 720, 2, 0}, {640, 480, 2, 64}, {57, 9, 1, 0}, {33, 17, 1, 5},
                          {50, 10, 3, 2}, {7, 5, 2, 3}, {1, 1, 1, 0}};
    // Incrementing the seed gives each case its own sample values.
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pixel stride " << c.pixelStride
                                        << " padding " << c.padding);
        // Pixel stride 1 is planar chroma, 2 is interleaved and 3 is a wider step; padding adds
        // bytes at the end of each row, which the conversion must skip.
        const CameraImage frame = test::randomYuvFrame(c.width, c.height, seed++, c.pixelStride, c.padding);
        expectSameImage(ImageUtils::convertYUV420ToImage(frame), reference::yuv420ToImage(frame));
    }
}

TEST(ConvertYuv420, PaddedRowsGiveTheSameImageAsTightRows) {
    // Both frames use seed 7 and interleaved chroma and differ only in 32 bytes of row padding, so
    // any dependence on padding shows up as a pixel difference.
    const CameraImage tight = test::randomYuvFrame(96, 40, 7, 2, 0);
    CameraImage padded = test::randomYuvFrame(96, 40, 7, 2, 32);
    expectSameImage(ImageUtils::convertYUV420ToImage(padded), ImageUtils::convertYUV420ToImage(tight));
}

TEST(ConvertYuv420, AcceptsChromaPlanesEndingAtTheLastSample) {
    // Android's interleaved chroma planes stop right after the last sample they hold.
    CameraImage frame = test::randomYuvFrame(64, 32, 3, 2, 0);
    // Dropping one byte from each chroma plane keeps the last sample but leaves the plane shorter
    // than a full final pixel step.
    frame.planes[1].bytes.pop_back();
    frame.planes[2].bytes.pop_back();
    EXPECT_NO_THROW(ImageUtils::convertYUV420ToImage(frame));
}

TEST(ConvertCameraImage, RejectsFramesThatDoNotHoldWhatTheyClaim) {
    struct Case {
        const char* name;
        std::function<void(CameraImage&)> breakIt;
    };
    // Each entry breaks one claim a frame makes about its bytes; with width and height both 1 <<
    // 30, their product exceeds any buffer and the range of a 32-bit int.
    const Case cases[] = {
        {"luma plane one byte short", [](CameraImage& f) { f.planes[0].bytes.pop_back(); }},
        {"u plane short", [](CameraImage& f) { f.planes[1].bytes.resize(f.planes[1].bytes.size() - 2); }},
        {"v plane short", [](CameraImage& f) { f.planes[2].bytes.resize(f.planes[2].bytes.size() - 2); }},
        {"luma stride larger than the buffer allows", [](CameraImage& f) { f.planes[0].bytesPerRow += 8; }},
        {"chroma row stride larger than the buffer allows", [](CameraImage& f) { f.planes[1].bytesPerRow += 8; }},
        {"luma stride below width", [](CameraImage& f) { f.planes[0].bytesPerRow = f.width - 1; }},
        {"no bytes per pixel on plane 1", [](CameraImage& f) { f.planes[1].bytesPerPixel.reset(); }},
        {"zero pixel stride", [](CameraImage& f) { f.planes[1].bytesPerPixel = 0; }},
        {"negative row stride", [](CameraImage& f) { f.planes[2].bytesPerRow = -64; }},
        {"two planes", [](CameraImage& f) { f.planes.pop_back(); }},
        {"taller than the planes", [](CameraImage& f) { f.height += 2; }},
        {"zero width", [](CameraImage& f) { f.width = 0; }},
        {"huge size", [](CameraImage& f) { f.width = f.height = 1 << 30; }},
    };
    // Each case starts from a fresh valid 64 x 32 interleaved frame and breaks one thing, so the
    // throw is tied to that single defect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraImage frame = test::randomYuvFrame(64, 32, 11, 2, 0);
        c.breakIt(frame);
        EXPECT_THROW(ImageUtils::convertCameraImage(frame), ImageConversionError);
    }

    const QImage picture(16, 8, QImage::Format_RGBA8888);
    // The BGRA frame is 16 pixels wide, so a row needs at least 16 x 4 = 64 bytes, and a row
    // stride of 60 is short.
    const Case bgraCases[] = {
        {"bgra plane one byte short", [](CameraImage& f) { f.planes[0].bytes.pop_back(); }},
        {"bgra without plane width", [](CameraImage& f) { f.planes[0].width.reset(); }},
        {"bgra without plane height", [](CameraImage& f) { f.planes[0].height.reset(); }},
        {"bgra row stride below 4 bytes a pixel", [](CameraImage& f) { f.planes[0].bytesPerRow = 60; }},
        {"bgra without planes", [](CameraImage& f) { f.planes.clear(); }},
    };
    for (const Case& c : bgraCases) {
        SCOPED_TRACE(c.name);
        CameraImage frame = test::bgraFrame(picture);
        c.breakIt(frame);
        EXPECT_THROW(ImageUtils::convertCameraImage(frame), ImageConversionError);
    }
}

TEST(ConvertCameraImage, OtherFormatsGiveNothing) {
    for (ImageFormatGroup format : {ImageFormatGroup::jpeg, ImageFormatGroup::unknown}) {
        CameraImage frame = test::randomYuvFrame(8, 8, 1);
        // The format is changed only after a valid YUV frame is built, so the planes are sound and
        // the format alone makes the result an empty optional rather than a throw.
        frame.format = format;
        EXPECT_FALSE(ImageUtils::convertCameraImage(frame).has_value());
    }
}

TEST(ConvertBgra, KeepsTheSceneColours) {
    QImage blueScene(8, 4, QImage::Format_RGBA8888);
    // A QColor built from three components is opaque, so alpha 255 is expected after the round
    // trip through BGRA byte order.
    blueScene.fill(QColor(10, 40, 230));
    const std::optional<QImage> image = ImageUtils::convertCameraImage(test::bgraFrame(blueScene));
    ASSERT_TRUE(image.has_value());
    const QColor c = image->pixelColor(3, 2);
    EXPECT_EQ(c.red(), 10);
    EXPECT_EQ(c.green(), 40);
    EXPECT_EQ(c.blue(), 230);
    EXPECT_EQ(c.alpha(), 255);
}

TEST(ConvertBgra, MatchesPlainLoopWithPaddedRows) {
    QImage picture(37, 11, QImage::Format_RGBA8888);
    std::mt19937 rng(5);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width() * 4; ++x) picture.scanLine(y)[x] = static_cast<std::uint8_t>(rng());
    for (int padding : {0, 12}) {
        const CameraImage frame = test::bgraFrame(picture, padding);
        expectSameImage(ImageUtils::convertBGRA8888ToImage(frame), reference::bgraToImage(frame));
        // Comparing against the source picture as well shows that building a BGRA frame and
        // converting it back loses nothing, with or without 12 padding bytes per row.
        expectSameImage(ImageUtils::convertBGRA8888ToImage(frame), picture);
    }
}

// Pixel (x, y) of the test image holds x in red/green and y in blue/alpha, so a crop tells where it was cut.
QImage coordinateImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // For example, x = 300 stores 44 in red and 1 in green.
            std::uint8_t* p = image.scanLine(y) + 4 * x;
            p[0] = x & 0xFF;
            p[1] = x >> 8;
            p[2] = y & 0xFF;
            p[3] = y >> 8;
        }
    return image;
}

QPoint originOf(const QImage& crop) {
    // Rebuilds the source coordinates from the first pixel of the crop, e.g. 44 | 1 << 8 = 300.
    const std::uint8_t* p = crop.constScanLine(0);
    return {p[0] | (p[1] << 8), p[2] | (p[3] << 8)};
}

TEST(CropImage, CutsTheRectangleUnderTheMask) {
    struct Case {
        QSizeF screen;
        MaskView mask;
        QSize image;
        QRect expected;
    };
    // The expected rectangles follow reference::cropRect. In the first case, 390 / 844 times 1280
    // / 720 is about 0.82, below 1, so the preview width is 844 x 720 / 1280 = 474.75. Then x =
    // (16 + 42.375) / 474.75 x 720 = 88.53 rounds to 89, y = 210 / 844 x 1280 = 318.48 rounds to
    // 318, w = 542.94 rounds to 543, and h = 345.78 rounds to 346.
    const Case cases[] = {
        {{390, 844}, {16, 210, 358, 228}, {720, 1280}, {89, 318, 543, 346}},
        {{390, 844}, {16, 210, 358, 228}, {1080, 1920}, {133, 478, 814, 519}},
        {{400, 600}, {16, 210, 368, 228}, {720, 1280}, {29, 478, 662, 410}},
        // Reaches past the right and bottom edges: shortened to fit.
        {{390, 844}, {300, 700, 358, 228}, {720, 1280}, {519, 1062, 201, 218}},
        // Starts left of and above the image: held at 0, size kept.
        {{400, 600}, {-100, -200, 100, 100}, {720, 1280}, {0, 0, 180, 180}},
        // Entirely right of the image: held on the last column.
        {{390, 844}, {1000, 210, 358, 228}, {720, 1280}, {719, 318, 1, 346}},
    };
    for (const Case& c : cases) {
        SdkConfig config;
        config.screenSize = c.screen;
        config.maskView = c.mask;
        // With left 300, x comes to 519, so width 543 is cut to 720 - 519 = 201. The negative case
        // takes the other branch (ratio about 1.19): x and y clamp to 0, while the width and
        // height stay 100 / 400 x 720 = 180 and 100 / 711.1 x 1280 = 180.
        const QImage crop = ImageUtils::cropImage(coordinateImage(c.image.width(), c.image.height()), config);
        EXPECT_EQ(QRect(originOf(crop), crop.size()), c.expected) << c.image.width() << "x" << c.image.height();
    }
}

TEST(CropImage, RectangleOutsideTheImageIsAnError) {
    SdkConfig config;
    config.screenSize = {390, 844};
    const QImage image = coordinateImage(72, 128);
    // A zero width or a negative height leaves no rectangle to cut.
    for (MaskView mask : {MaskView{16, 210, 0, 228}, MaskView{16, 210, 358, -5}}) {
        config.maskView = mask;
        EXPECT_THROW(ImageUtils::cropImage(image, config), ImageConversionError);
    }
    // A zero screen size divides the mapping ratios by zero, so no rectangle can be mapped.
    config.screenSize = {0, 0};
    config.maskView = {16, 210, 358, 228};
    EXPECT_THROW(ImageUtils::cropImage(image, config), ImageConversionError);
}

TEST(RotateBySensorOrientation, TurnsClockwise) {
    const QImage image = coordinateImage(3, 2);  // pixels a b c / d e f
    struct Case {
        int degrees;
        QSize size;
        QPoint topLeftSource;
    };
    // A clockwise quarter turn of the 3 x 2 image brings its bottom-left pixel d, source (0, 1),
    // to the top-left; 180 degrees brings f, 270 brings c, and -90 must act as 270.
    for (const Case& c : {Case{0, {3, 2}, {0, 0}}, Case{90, {2, 3}, {0, 1}}, Case{180, {3, 2}, {2, 1}},
                          Case{270, {2, 3}, {2, 0}}, Case{-90, {2, 3}, {2, 0}}}) {
        const QImage turned = rotateBySensorOrientation(image, c.degrees);
        EXPECT_EQ(turned.size(), c.size) << c.degrees;
        EXPECT_EQ(originOf(turned), c.topLeftSource) << c.degrees;
    }
}

}  // namespace
}  // namespace ekyc::sdk
