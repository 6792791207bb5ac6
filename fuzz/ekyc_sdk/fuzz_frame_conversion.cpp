// Builds a camera frame from the input (format, size, planes with their strides, pixel strides
// and lengths), converts it and crops the picture to a capture rectangle. A conversion either
// fails with ImageConversionError or gives exactly the plain per-pixel result; a crop either
// fails the same way or lies inside the picture. The frame turned by a right angle and cropped,
// or sampled, straight from its planes gives exactly the converted picture turned and cropped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <QTransform>

#include "ekyc_sdk/reference_conversion.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "ekyc_sdk/utils/upright_frame.h"

namespace {

using namespace ekyc::sdk;

// Names the failed check on stderr before aborting, so each crash report says which check failed.
[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_frame_conversion: %s\n", what);
    std::abort();
}

// Reads the input front to back; past its end every value is zero.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The value starts at zero and takes at most the bytes left, so missing bytes stay zero; at_
    // stops at size_ and restSize never wraps.
    template <class T>
    T take() {
        T value{};
        const std::size_t n = std::min(sizeof(T), size_ - at_);
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }
    // Mostly small numbers, now and then any 32-bit one.
    int number() {
        // Tags below 0xF0 are the number itself (0 to 239); higher tags read a whole int32, so
        // negative and huge sizes also occur.
        const auto tag = take<std::uint8_t>();
        return tag < 0xF0 ? tag : take<std::int32_t>();
    }
    double real() {
        // 0xFF and 0xFE give NaN and infinity, 0xFD a raw double; other tags read an int16 in
        // quarter steps, e.g. 10 becomes 2.5.
        switch (take<std::uint8_t>()) {
            case 0xFF: return std::numeric_limits<double>::quiet_NaN();
            case 0xFE: return std::numeric_limits<double>::infinity();
            case 0xFD: return take<double>();
            default: return take<std::int16_t>() / 4.0;
        }
    }
    std::optional<int> maybeNumber() {
        // Only the flag byte's low bit decides whether a number follows.
        if (take<std::uint8_t>() & 1) return number();
        return std::nullopt;
    }
    // What is left, as the bytes that fill the planes.
    const std::uint8_t* rest() const { return data_ + at_; }
    std::size_t restSize() const { return size_ - at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Each plane's length is taken modulo one more than this, so lengths run from zero to 1 MiB
// inclusive.
constexpr std::uint32_t kMaxPlaneBytes = 1u << 20;

CameraImage frame(Input& in) {
    static const ImageFormatGroup formats[] = {ImageFormatGroup::yuv420, ImageFormatGroup::bgra8888,
                                               ImageFormatGroup::jpeg, ImageFormatGroup::unknown};
    CameraImage image;
    image.format = formats[in.take<std::uint8_t>() % std::size(formats)];
    image.width = in.number();
    image.height = in.number();
    image.planes.resize(in.take<std::uint8_t>() % 5);
    std::vector<std::uint32_t> lengths;
    for (Plane& plane : image.planes) {
        plane.bytesPerRow = in.number();
        plane.bytesPerPixel = in.maybeNumber();
        plane.width = in.maybeNumber();
        plane.height = in.maybeNumber();
        lengths.push_back(static_cast<std::uint32_t>(in.number()) % (kMaxPlaneBytes + 1));
    }
    // All plane fields are read before any bytes are filled, so the fill below uses the input's
    // tail.
    for (std::size_t i = 0; i < image.planes.size(); ++i) {
        std::vector<std::uint8_t>& bytes = image.planes[i].bytes;
        bytes.resize(lengths[i]);
        // With no tail the planes stay zero-filled by resize.
        if (in.restSize() == 0) continue;
        // The tail repeats, shifted 31 bytes per plane; rest() does not advance, so main's turn
        // count is the tail's first byte.
        for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = in.rest()[(k + 31 * i) % in.restSize()];
    }
    return image;
}

SdkConfig captureArea(Input& in) {
    SdkConfig config;
    config.screenSize = QSizeF(in.real(), in.real());
    config.maskView = MaskView{in.real(), in.real(), in.real(), in.real()};
    return config;
}

void checkConversion(const CameraImage& image, const std::optional<QImage>& converted) {
    // Only YUV 4:2:0 and BGRA frames may convert; JPEG and unknown frames must come back empty.
    const bool convertible = image.format == ImageFormatGroup::yuv420 || image.format == ImageFormatGroup::bgra8888;
    if (converted.has_value() != convertible) fault("a frame format is converted or refused wrongly");
    if (!converted) return;
    if (converted->format() != QImage::Format_RGBA8888) fault("the picture is not RGBA");
    const QImage expected =
        image.format == ImageFormatGroup::yuv420 ? reference::yuv420ToImage(image) : reference::bgraToImage(image);
    if (converted->size() != expected.size()) fault("the picture has the wrong size");
    // Equality is exact: no rounding difference from the reference formula is allowed.
    if (*converted != expected) fault("the picture differs from the per-pixel formula");
}

void checkCrop(const QImage& picture, const SdkConfig& config) {
    QImage crop;
    try {
        // A refused capture area is an accepted outcome; only a returned crop is checked.
        crop = ImageUtils::cropImage(picture, config);
    } catch (const ImageConversionError&) {
        return;
    }
    if (crop.isNull() || crop.width() <= 0 || crop.height() <= 0) fault("an empty crop was returned");
    if (crop.width() > picture.width() || crop.height() > picture.height()) fault("the crop is larger than the picture");
}

void checkUpright(const CameraImage& image, const QImage& converted, const SdkConfig& config, int quarterTurns) {
    // The angle is 0, 90, 180 or 270 degrees; any frame that converted must also build upright.
    const std::optional<UprightFrame> upright = UprightFrame::of(image, 90 * quarterTurns);
    if (!upright) fault("a converted frame does not convert upright");
    const QImage turned = converted.transformed(QTransform().rotate(90 * quarterTurns));
    if (upright->size() != turned.size()) fault("the upright frame has the wrong size");
    const int w = turned.width(), h = turned.height();
    // Samples the corners and middles; e.g. w = 10, h = 7 gives columns 0, 3, 9 and rows 6, 3, 0.
    const std::vector<int> columns = {0, w / 3, w - 1}, rows = {h - 1, h / 2, 0};
    std::uint32_t samples[9];
    upright->sample(columns, rows, samples);
    // samples[3 * i + j] holds row i, column j, compared as the 4 RGBA bytes at that pixel of the
    // turned picture.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::memcmp(&samples[3 * i + j], turned.constScanLine(rows[i]) + 4 * columns[j], 4) != 0)
                fault("a sample differs from the turned picture");
    QRect rect;
    try {
        // A rectangle refused for the turned size ends the check after sampling.
        rect = ImageUtils::cropRect(turned.size(), config);
    } catch (const ImageConversionError&) {
        return;
    }
    ImagePool pool(1);
    // The crop taken straight from the planes must equal the same rectangle copied from the turned
    // picture.
    if (upright->image(rect, pool) != turned.copy(rect)) fault("the upright crop differs from the turned picture's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    // The capture area is read first, so the frame and its plane bytes come from what follows.
    const SdkConfig config = captureArea(in);
    const CameraImage image = frame(in);
    std::optional<QImage> converted;
    try {
        converted = ImageUtils::convertCameraImage(image);
    } catch (const ImageConversionError&) {
        return 0;
    }
    checkConversion(image, converted);
    if (converted) {
        checkCrop(*converted, config);
        checkUpright(image, *converted, config, in.take<std::uint8_t>() % 4);
    }
    return 0;
}
