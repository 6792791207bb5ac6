// Capture-library timings on 1280 x 720 frames, on one core: frame conversion against the plain
// per-pixel loop and against libyuv, the crop, the whole card check and one face-check request with
// the full-size models.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sched.h>
#include <string>
#include <vector>

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include "ekyc_sdk/ai_service/card_validation.h"
#include "ekyc_sdk/ai_service/detect_isolate.h"
#include "ekyc_sdk/ai_service/face_liveness_isolate.h"
#include "ekyc_sdk/utils/frame_rotation.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "frames.h"
#include "platform/Platform.h"
#include "reference_conversion.h"

using namespace ekyc;
using namespace ekyc::sdk;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Median milliseconds of one call, over at least `minRuns` calls and `minSeconds`.
double medianMs(const std::function<void()>& call, int minRuns = 7, double minSeconds = 0.5) {
    using Clock = std::chrono::steady_clock;
    call();  // warm-up
    std::vector<double> samples;
    const auto start = Clock::now();
    while (static_cast<int>(samples.size()) < minRuns ||
           std::chrono::duration<double>(Clock::now() - start).count() < minSeconds) {
        const auto t0 = Clock::now();
        call();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (samples.size() >= 2000) break;
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

bool sameImage(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.width()) * 4) != 0)
            return false;
    return true;
}

void conversionRow(const char* name, double fast, double plain, double libyuv, bool exact) {
    std::printf("  %-30s ours %7.3f ms | plain loop %8.2f ms = %5.1fx faster (goal >= 10x) | libyuv %6.3f ms, "
                "ours/libyuv %4.2f (goal <= 1.5) | bit-exact with the plain loop: %s\n",
                name, fast, plain, plain / fast, libyuv, fast / libyuv, exact ? "yes" : "NO");
}

// Android's semi-planar layout: one V/U interleaved buffer seen as two planes of pixel stride 2.
struct Nv21 {
    std::vector<std::uint8_t> y, vu;
    CameraImage frame;
};

Nv21 nv21Frame(const CameraImage& i420) {
    Nv21 out;
    out.y = i420.planes[0].bytes;
    const int cw = kWidth / 2, ch = kHeight / 2;
    out.vu.resize(static_cast<std::size_t>(cw) * ch * 2);
    for (int i = 0; i < cw * ch; ++i) {
        out.vu[2 * i] = i420.planes[2].bytes[i];
        out.vu[2 * i + 1] = i420.planes[1].bytes[i];
    }
    out.frame = i420;
    out.frame.planes[1].bytes.assign(out.vu.begin() + 1, out.vu.end());
    out.frame.planes[2].bytes.assign(out.vu.begin(), out.vu.end() - 1);
    for (int p = 1; p <= 2; ++p) {
        out.frame.planes[p].bytesPerRow = kWidth;
        out.frame.planes[p].bytesPerPixel = 2;
    }
    return out;
}

void benchConversions() {
    std::printf("Frame conversion, %dx%d:\n", kWidth, kHeight);
    QImage target(kWidth, kHeight, QImage::Format_RGBA8888);

    const CameraImage i420 = test::randomYuvFrame(kWidth, kHeight, 42, 1, 0);
    {
        const double fast = medianMs([&] { ImageUtils::convertYUV420ToImage(i420); });
        const double plain = medianMs([&] { reference::yuv420ToImage(i420); }, 3, 0.3);
        const auto& p = i420.planes;
        const double yuv = medianMs([&] {
            libyuv::I420ToABGR(p[0].bytes.data(), p[0].bytesPerRow, p[1].bytes.data(), p[1].bytesPerRow,
                               p[2].bytes.data(), p[2].bytesPerRow, target.bits(), static_cast<int>(target.bytesPerLine()),
                               kWidth, kHeight);
        });
        conversionRow("YUV 4:2:0 planar (I420)", fast, plain, yuv,
                      sameImage(ImageUtils::convertYUV420ToImage(i420), reference::yuv420ToImage(i420)));
    }
    {
        const Nv21 nv21 = nv21Frame(i420);
        const double fast = medianMs([&] { ImageUtils::convertYUV420ToImage(nv21.frame); });
        const double plain = medianMs([&] { reference::yuv420ToImage(nv21.frame); }, 3, 0.3);
        const double yuv = medianMs([&] {
            libyuv::NV21ToABGR(nv21.y.data(), kWidth, nv21.vu.data(), kWidth, target.bits(),
                               static_cast<int>(target.bytesPerLine()), kWidth, kHeight);
        });
        conversionRow("YUV 4:2:0 Android (NV21)", fast, plain, yuv,
                      sameImage(ImageUtils::convertYUV420ToImage(nv21.frame), reference::yuv420ToImage(nv21.frame)));
    }
    {
        QImage scene(kWidth, kHeight, QImage::Format_RGBA8888);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * 4; ++x) scene.scanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
        const CameraImage bgra = test::bgraFrame(scene);
        const double fast = medianMs([&] { ImageUtils::convertBGRA8888ToImage(bgra); });
        const double plain = medianMs([&] { reference::bgraToImage(bgra); }, 3, 0.3);
        const auto& p = bgra.planes[0];
        const double yuv = medianMs([&] {
            libyuv::ARGBToABGR(p.bytes.data(), p.bytesPerRow, target.bits(), static_cast<int>(target.bytesPerLine()),
                               kWidth, kHeight);
        });
        conversionRow("BGRA (iOS)", fast, plain, yuv,
                      sameImage(ImageUtils::convertBGRA8888ToImage(bgra), reference::bgraToImage(bgra)));
    }
}

SdkConfig screen() {
    SdkConfig config;
    config.screenSize = {390, 844};
    config.maskView = {16, 210, 358, 228};
    config.cameraDescription = {"back", CameraLensDirection::back, 90};
    return config;
}

void benchCropAndRotation() {
    const QImage frame = ImageUtils::convertYUV420ToImage(test::randomYuvFrame(kWidth, kHeight, 7, 2));
    const QImage upright = rotateBySensorOrientation(frame, 90);
    const SdkConfig config = screen();
    std::printf("Crop and rotation:\n");
    std::printf("  %-30s %7.3f ms (crop %dx%d)\n", "crop of the upright frame", medianMs([&] {
                    ImageUtils::cropImage(upright, config);
                }),
                ImageUtils::cropImage(upright, config).width(), ImageUtils::cropImage(upright, config).height());
    std::printf("  %-30s %7.3f ms\n", "rotation by 90 degrees", medianMs([&] { rotateBySensorOrientation(frame, 90); }));
}

QString modelPath(const char* file) { return QStringLiteral(EKYC_GENERATED_MODELS_DIR "/") + file; }

void benchChecks() {
    const QString card = modelPath("mobilenetv2_1.0_224_26classes.tflite");
    const QString liveness = modelPath("mobilenetv2_0.25_224_6classes.tflite");
    const QString detector = modelPath("blazeface_256_fp16.tflite");
    for (const QString& path : {card, liveness, detector})
        if (!QFileInfo::exists(path)) {
            std::printf("Checks: %s missing; build the full_size_models target first\n", qPrintable(path));
            return;
        }
    Platform::setCurrent(PlatformKind::android);
    const CameraImage frame = nv21Frame(test::randomYuvFrame(kWidth, kHeight, 9, 1, 0)).frame;
    std::printf("Checks with the full-size models (Android frame, sensor at 90 degrees):\n");

    SdkConfig config = screen();
    struct Taken : CardValidationCallBack {
        int count = 0;
        void takePicture(const QImage&, CardValidationClass, bool) override { ++count; }
    };
    auto taken = std::make_unique<Taken>();
    Taken* takenPtr = taken.get();
    CardValidation cardValidation(config, std::move(taken), [&](const std::string&) {
        return tflr::Interpreter::fromFile(card.toStdString());
    });
    while (!cardValidation.isModelLoaded()) QCoreApplication::processEvents();
    const double cardMs = medianMs([&] { cardValidation.detect(frame); }, 7, 1.0);
    std::printf("  %-30s %7.2f ms (goal < 33 ms; %d verdicts)\n", "card check, whole", cardMs, takenPtr->count);

    auto detectorModel = tflr::Interpreter::fromFile(detector.toStdString());
    auto livenessModel = tflr::Interpreter::fromFile(liveness.toStdString());
    IsolateData detectRequest{frame, reinterpret_cast<std::uintptr_t>(detectorModel.get()), SendPort(), config};
    const double detectMs = medianMs([&] {
        IsolateData copy = detectRequest;  // the worker gets its own copy of the frame
        DetectIsolate::handleRequest(copy);
    }, 7, 1.0);
    const QImage crop = ImageUtils::cropImage(
        rotateBySensorOrientation(*ImageUtils::convertCameraImage(frame), 90), config);
    Detection face;
    face.width = face.height = 0.6;
    face.landmarks.resize(6);
    FaceLivenessIsolateData livenessRequest{crop, reinterpret_cast<std::uintptr_t>(livenessModel.get()), SendPort(),
                                            {face}};
    const double livenessMs = medianMs([&] { FaceLivenessIsolate::handleRequest(livenessRequest); }, 7, 1.0);
    std::printf("  %-30s %7.2f ms (convert, rotate, detect on the frame and on the crop)\n", "face detection request",
                detectMs);
    std::printf("  %-30s %7.2f ms\n", "face liveness request", livenessMs);
    std::printf("  %-30s %7.2f ms (goal < 33 ms)\n", "face-check request, both", detectMs + livenessMs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    std::printf("capture library benchmark (%s, median of repeated runs)\n",
                pinned ? "pinned to one core" : "not pinned");
    benchConversions();
    benchCropAndRotation();
    benchChecks();
    return 0;
}
