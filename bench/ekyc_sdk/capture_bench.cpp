// Capture-library timings on one core: frame conversion against the plain per-pixel loop and libyuv at
// 1280 x 720, the frame turned while converting, then the card check and one face-check request with the
// full-size models at 1280 x 720, 1920 x 1080 and 3840 x 2160, each against the previous pipeline (the
// whole frame converted, turned and cropped into new images on every call), the two run in turns in the
// same process. Every ratio printed comes from this one run.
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
#include <sys/resource.h>
#include <vector>

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/rotate_argb.h>

#include "ekyc_sdk/ai_service/card_validation.h"
#include "ekyc_sdk/ai_service/detect_isolate.h"
#include "ekyc_sdk/ai_service/face_liveness_isolate.h"
#include "ekyc_sdk/ai_service/image_processor.h"
#include "ekyc_sdk/utils/frame_rotation.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "ekyc_sdk/utils/upright_frame.h"
#include "frames.h"
#include "platform/Platform.h"
#include "reference_conversion.h"

using namespace ekyc;
using namespace ekyc::sdk;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's vector keeps its order. With an even count it takes the
// upper of the two middle samples: of 4 samples it returns index 2, the third smallest.
double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Median milliseconds of each call. The calls take turns in blocks of consecutive calls, as a camera
// stream makes them, so one call's cache misses do not land on another's; the first call of each block
// is left out. At least `minRuns` samples each and `minSeconds` in all.
std::vector<double> interleavedMedians(const std::vector<std::function<void()>>& calls, int minRuns = 7,
                                       double minSeconds = 0.5) {
    // Each round calls every function 4 times in a row. The first call is untimed and warms the
    // caches, and the other 3 are timed. So each call gains 3 samples a round, and with minRuns 7
    // three rounds give 9 samples.
    constexpr int kBlock = 4;
    std::vector<std::vector<double>> samples(calls.size());
    const auto start = Clock::now();
    // Only the first call's count is checked, because every call gains the same number of samples
    // each round.
    while (static_cast<int>(samples[0].size()) < minRuns || msSince(start) < minSeconds * 1000) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            calls[i]();
            for (int k = 1; k < kBlock; ++k) {
                const auto t0 = Clock::now();
                calls[i]();
                samples[i].push_back(msSince(t0));
            }
        }
        // Caps very fast calls at about 2000 samples, so the time condition cannot keep the loop
        // running with a huge sample list.
        if (samples[0].size() >= 2000) break;
    }
    std::vector<double> medians;
    for (auto& s : samples) medians.push_back(median(std::move(s)));
    return medians;
}

// The single-call form of interleavedMedians. Its one function still runs in blocks of 4 with the
// first call of each block untimed.
double medianMs(const std::function<void()>& call, int minRuns = 7, double minSeconds = 0.5) {
    return interleavedMedians({call}, minRuns, minSeconds)[0];
}

// Minor page faults per call, after the first calls at this size.
double faultsPerCall(const std::function<void()>& call, int calls = 10) {
    // Three untimed calls first, so the buffers a call grows the first time it meets this frame
    // size are not counted as faults.
    for (int i = 0; i < 3; ++i) call();
    rusage before{}, after{};
    // RUSAGE_THREAD counts only this thread's faults, so other threads in the process do not add
    // to the figure.
    getrusage(RUSAGE_THREAD, &before);
    for (int i = 0; i < calls; ++i) call();
    getrusage(RUSAGE_THREAD, &after);
    // The average over the timed calls: 30 minor faults over 10 calls gives 3.0.
    return static_cast<double>(after.ru_minflt - before.ru_minflt) / calls;
}

// The memory-copy floor of a stage: one memcpy that touches as many bytes as the stage reads and writes
// (a copy of n bytes reads n and writes n).
double copyFloorMs(std::size_t bytesRead, std::size_t bytesWritten) {
    // A memcpy of n bytes both reads and writes n, so the stage's read and written bytes are
    // averaged. For NV21 at 1280x720 as counted by the caller, (1,843,200 + 3,686,400) / 2 =
    // 2,764,800 bytes are copied.
    const std::size_t bytes = (bytesRead + bytesWritten) / 2;
    // Both buffers are written at construction, so their pages are mapped before any copy is
    // timed.
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
    return medianMs([&] { std::memcpy(to.data(), from.data(), bytes); }, 21, 0.3);
}

// Compares only width * 4 bytes of each row, so padding at a row's end is ignored. Both images are
// taken as 4 bytes a pixel, and their formats are not compared.
bool sameImage(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.width()) * 4) != 0)
            return false;
    return true;
}

// Android's semi-planar layout: one V/U interleaved buffer seen as two planes of pixel stride 2.
struct Nv21 {
    // y and vu hold the semi-planar data that libyuv reads. frame holds its own copies of the same
    // bytes, laid out as planes.
    std::vector<std::uint8_t> y, vu;
    CameraImage frame;
};

Nv21 nv21Frame(const CameraImage& i420) {
    Nv21 out;
    out.y = i420.planes[0].bytes;
    const int cw = i420.width / 2, ch = i420.height / 2;
    out.vu.resize(static_cast<std::size_t>(cw) * ch * 2);
    // NV21 order: V at each even offset and U at the odd offset after it.
    for (int i = 0; i < cw * ch; ++i) {
        out.vu[2 * i] = i420.planes[2].bytes[i];
        out.vu[2 * i + 1] = i420.planes[1].bytes[i];
    }
    out.frame = i420;
    // The U plane starts one byte into vu and the V plane at its start. Each is one byte shorter
    // than vu, so the last sample of a stride-2 plane is still inside it. With 4 chroma pairs, vu
    // has 8 bytes, the U plane is vu[1..7], and its last sample is at offset 6.
    out.frame.planes[1].bytes.assign(out.vu.begin() + 1, out.vu.end());
    out.frame.planes[2].bytes.assign(out.vu.begin(), out.vu.end() - 1);
    for (int p = 1; p <= 2; ++p) {
        // A chroma row holds width / 2 interleaved pairs, which is width bytes.
        out.frame.planes[p].bytesPerRow = i420.width;
        out.frame.planes[p].bytesPerPixel = 2;
    }
    return out;
}

// plain / fast gives how many times faster the library is than the loop. fast / libyuv gives how
// it compares with libyuv, where under 1 means faster.
void conversionRow(const char* name, double fast, double plain, double libyuv, bool exact) {
    std::printf("  %-26s ours %6.3f ms | plain loop %6.2f ms = %5.1fx faster (goal >= 10x) | libyuv %6.3f ms, "
                "ours/libyuv %4.2f (goal <= 1.5) | bit-exact: %s\n",
                name, fast, plain, plain / fast, libyuv, fast / libyuv, exact ? "yes" : "NO");
}

void benchConversions() {
    constexpr int kWidth = 1280, kHeight = 720;
    std::printf("Whole-frame conversion, %dx%d:\n", kWidth, kHeight);
    // One RGBA target is reused by every libyuv timing, so no allocation lands inside a timed
    // call.
    QImage target(kWidth, kHeight, QImage::Format_RGBA8888);

    const CameraImage i420 = test::randomYuvFrame(kWidth, kHeight, 42, 1, 0);
    {
        const double fast = medianMs([&] { ImageUtils::convertYUV420ToImage(i420); });
        // The plain loop is slow, so it gets only 3 runs and 0.3 s.
        const double plain = medianMs([&] { reference::yuv420ToImage(i420); }, 3, 0.3);
        const auto& p = i420.planes;
        const double yuv = medianMs([&] {
            // libyuv's ABGR is R, G, B, A in memory on little-endian machines, the byte order of
            // Format_RGBA8888. This makes its output comparable with the library's images.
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
            // The stride is kWidth for both the Y plane and the interleaved VU plane.
            libyuv::NV21ToABGR(nv21.y.data(), kWidth, nv21.vu.data(), kWidth, target.bits(),
                               static_cast<int>(target.bytesPerLine()), kWidth, kHeight);
        });
        conversionRow("YUV 4:2:0 Android (NV21)", fast, plain, yuv,
                      sameImage(ImageUtils::convertYUV420ToImage(nv21.frame), reference::yuv420ToImage(nv21.frame)));
        const std::size_t pixels = std::size_t{kWidth} * kHeight;
        // The floor uses 2 bytes read and 4 bytes written per pixel. At 1280x720 that is 1.84 MB
        // read and 3.69 MB written.
        const double floor = copyFloorMs(pixels * 2, pixels * 4);
        std::printf("  %-26s %.1f MB read, %.1f MB written: memory-copy floor %.3f ms, ours %.2fx the floor\n",
                    "", pixels * 2 / 1e6, pixels * 4 / 1e6, floor, fast / floor);
    }
    {
        QImage scene(kWidth, kHeight, QImage::Format_RGBA8888);
        // A fixed pattern that differs from byte to byte, so a channel swap or row mistake shows
        // up in the bit-exact check.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * 4; ++x) scene.scanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
        const CameraImage bgra = test::bgraFrame(scene);
        const double fast = medianMs([&] { ImageUtils::convertBGRA8888ToImage(bgra); });
        const double plain = medianMs([&] { reference::bgraToImage(bgra); }, 3, 0.3);
        const auto& p = bgra.planes[0];
        const double yuv = medianMs([&] {
            // libyuv's ARGB is B, G, R, A in memory, the layout of the BGRA frame. ARGBToABGR
            // swaps R and B into the target's RGBA order.
            libyuv::ARGBToABGR(p.bytes.data(), p.bytesPerRow, target.bits(), static_cast<int>(target.bytesPerLine()),
                               kWidth, kHeight);
        });
        conversionRow("BGRA (iOS)", fast, plain, yuv,
                      sameImage(ImageUtils::convertBGRA8888ToImage(bgra), reference::bgraToImage(bgra)));
    }
}

// One fixed screen, mask and back camera at 90 degrees for every check. The crop rectangle
// therefore changes only with the frame size.
SdkConfig screen() {
    SdkConfig config;
    config.screenSize = {390, 844};
    config.maskView = {16, 210, 358, 228};
    config.cameraDescription = {"back", CameraLensDirection::back, 90};
    return config;
}

// The directory macro is a string literal, joined to "/" at compile time.
QString modelPath(const char* file) { return QStringLiteral(EKYC_GENERATED_MODELS_DIR "/") + file; }

struct Models {
    QString card = modelPath("mobilenetv2_1.0_224_26classes.tflite");
    QString liveness = modelPath("mobilenetv2_0.25_224_6classes.tflite");
    QString detector = modelPath("blazeface_256_fp16.tflite");
    // Prints only the first missing model and stops looking.
    bool present() const {
        for (const QString& path : {card, liveness, detector})
            if (!QFileInfo::exists(path)) {
                std::printf("Checks: %s missing; build the full_size_models target first\n", qPrintable(path));
                return false;
            }
        return true;
    }
};

struct Size {
    int width, height;
};
// The first size is the base for every ratio line.
constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};

// Stage medians of a staged run, printed as shares of the whole call.
struct Stages {
    // samples[i] collects stage i's times from every run. There is one vector per name.
    std::vector<const char*> names;
    std::vector<std::vector<double>> samples;

    explicit Stages(std::vector<const char*> stageNames)
        : names(std::move(stageNames)), samples(names.size()) {}
    // Runs `request` (which calls mark() after each stage) for at least `runs` rounds and 0.5 s.
    void measure(const std::function<void(Stages&)>& request, int runs = 7) {
        const auto start = Clock::now();
        // At least `runs` rounds and 500 ms, stopping after about 2000 rounds. Unlike
        // interleavedMedians, no round is left out as a warm-up. stage_ and last_ are reset each
        // round, so the first mark times from the call's start.
        for (int i = 0; i < runs || msSince(start) < 500; ++i) {
            stage_ = 0;
            last_ = Clock::now();
            request(*this);
            if (i >= 2000) break;
        }
    }
    // Each stage's time runs from the previous mark, or from the round's start for the first
    // stage. The request must call mark once per name, in order.
    void mark() {
        const auto now = Clock::now();
        samples[stage_++].push_back(std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    double ms(std::size_t i) const { return median(samples[i]); }
    // `whole` is the call's median from the interleaved run, measured apart from these stages.
    // Their medians can add up to more than it, so rest is clamped at 0%.
    void print(double whole) const {
        std::printf("      stages:");
        double sum = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::printf(" %s %.2f ms (%.0f%%) |", names[i], ms(i), 100 * ms(i) / whole);
            sum += ms(i);
        }
        std::printf(" rest %.0f%%\n", 100 * std::max(0.0, whole - sum) / whole);
    }

private:
    std::size_t stage_ = 0;
    Clock::time_point last_;
};

// now / base compares this size's median with the 1280x720 one. At 1.5, a frame with more pixels
// costs at most half again as much.
void ratioLine(const char* what, double now, double base, double goal = 1.5) {
    std::printf("      %s: %.2fx the 1280x720 one (goal <= %.1f)\n", what, now / base, goal);
}

// The card check of one shutter press.
void benchCardCheck(const Models& models) {
    std::printf("Card check (Android frame, sensor at 90 degrees), previous pipeline against now:\n");
    SdkConfig config = screen();
    // The picture callback does nothing, so only detection is timed.
    struct Taken : CardValidationCallBack {
        void takePicture(const QImage&, CardValidationClass, bool) override {}
    };
    // Every load request opens the card model from its file, whatever name it is given.
    CardValidation cardValidation(config, std::make_unique<Taken>(), [&](const std::string&) {
        return tflr::Interpreter::fromFile(models.card.toStdString());
    });
    while (!cardValidation.isModelLoaded()) QCoreApplication::processEvents();
    // A second interpreter and processor for the staged run, separate from the one inside
    // cardValidation.
    auto interpreter = tflr::Interpreter::fromFile(models.card.toStdString());
    ImageProcessor processor(*interpreter, 0.0f, 1.0f);
    std::vector<float> tensor;
    std::vector<std::vector<float>> outputs = outputBuffers(*interpreter, {0});

    double base = 0;
    for (const Size& size : kSizes) {
        const Nv21 nv21 = nv21Frame(test::randomYuvFrame(size.width, size.height, 9, 1, 0));
        const CameraImage& frame = nv21.frame;
        auto previous = [&] {
            // The previous pipeline: the whole frame converted, turned upright and cropped into
            // new images on each call.
            const QImage upright = rotateBySensorOrientation(*ImageUtils::convertCameraImage(frame), 90);
            cardValidation.detectImage(ImageUtils::cropImage(upright, config));
        };
        auto now = [&] { cardValidation.detect(frame); };
        // Both pipelines take turns on the same frame, with 7 runs and 1 s at least.
        const std::vector<double> ms = interleavedMedians({previous, now}, 7, 1.0);
        const double previousFaults = faultsPerCall(previous), nowFaults = faultsPerCall(now);
        // base is set only at the first size, 1280x720. Its median is above 0, so later sizes keep
        // it.
        if (base == 0) base = ms[1];
        std::printf("  %4dx%-4d previous %7.2f ms, %6.0f page faults a call | now %6.2f ms, %4.1f page faults a call "
                    "(goal: a few dozen at most) | now/previous %.2f\n",
                    size.width, size.height, ms[0], previousFaults, ms[1], nowFaults, ms[1] / ms[0]);
        ratioLine("now", ms[1], base);

        Stages stages({"crop pixels", "model input", "inference"});
        // Two reused crop images, so the staged run does not allocate a new crop on each call.
        ImagePool crops(2);
        QRect rect;
        stages.measure([&](Stages& s) {
            const std::optional<UprightFrame> upright = UprightFrame::of(frame, 90);
            // rect is kept outside the lambda for the byte count below.
            rect = ImageUtils::cropRect(upright->size(), config);
            const QImage crop = upright->image(rect, crops);
            s.mark();
            processor.process(crop, tensor);
            s.mark();
            interpreter->run(tensor, {{0, outputs[0]}});
            s.mark();
        });
        stages.print(ms[1]);

        // Bytes the pixel stages must touch: the luma and the two interleaved chroma rows under the crop,
        // the crop written, the model input's samples read and the tensor written.
        const std::size_t area = static_cast<std::size_t>(rect.width()) * rect.height();
        const std::size_t inputPixels = static_cast<std::size_t>(processor.width()) * processor.height();
        // For example, a 400x300 crop (120,000 pixels) with a 224x224 input gives 120,000 +
        // 120,000 + 200,704 = 440,704 bytes read. It gives 480,000 + 602,112 = 1,082,112 bytes
        // written.
        const std::size_t read = area + 2 * (area / 4) * 2 + inputPixels * 4;
        const std::size_t written = area * 4 + inputPixels * 3 * sizeof(float);
        // Only the crop and model-input stages touch pixels. Inference is left out of the floor
        // ratio.
        const double pixelMs = stages.ms(0) + stages.ms(1);
        const double floorMs = copyFloorMs(read, written);
        std::printf("      pixel stages %.3f ms for %.1f MB read and %.1f MB written; memory-copy floor %.3f ms; "
                    "ratio %.2f (goal <= 2)\n",
                    pixelMs, read / 1e6, written / 1e6, floorMs, pixelMs / floorMs);
    }
}

// One face-check request: the frame handed to the detection worker, the detection request and the
// liveness request on its crop, run here one after the other on this thread. The previous pipeline copied
// the frame for the worker and converted the whole frame; the one before now converted the crop.
void benchFaceCheck(const Models& models) {
    std::printf("Face-check request (Android frame, sensor at 90 degrees), previous pipeline against now:\n");
    SdkConfig config = screen();
    auto detectorModel = tflr::Interpreter::fromFile(models.detector.toStdString());
    auto livenessModel = tflr::Interpreter::fromFile(models.liveness.toStdString());
    // Requests carry the interpreters as integer addresses, turned back into interpreter
    // references with InterpreterRef::fromAddress.
    const auto detectorAddress = reinterpret_cast<std::uintptr_t>(detectorModel.get());
    const auto livenessAddress = reinterpret_cast<std::uintptr_t>(livenessModel.get());
    Detection face;
    // One fixed detection with six landmarks, given to every liveness request in place of a
    // detector result.
    face.width = face.height = 0.6;
    face.landmarks.resize(6);

    FaceDetectionWork detection;
    FaceLivenessIsolate livenessWorker;  // not started: its requests are handled on this thread
    double base = 0;
    for (const Size& size : kSizes) {
        // One shared frame. The current pipeline passes the pointer, while the previous one copies
        // the frame into a new one on every call.
        const auto frame = std::make_shared<const CameraImage>(
            nv21Frame(test::randomYuvFrame(size.width, size.height, 9, 1, 0)).frame);
        auto liveness = [&](const UprightImage& crop) {
            FaceLivenessIsolateData request{crop, livenessAddress, SendPort(), {face}};
            livenessWorker.handleRequest(request);
        };
        auto previous = [&] {
            // A new copy of the frame.
            IsolateData request{std::make_shared<const CameraImage>(*frame), detectorAddress, SendPort(), config};
            Detector detector(tflr::InterpreterRef::fromAddress(request.interpreterAddress));
            // The previous pipeline converts and turns the whole frame and runs the detector on
            // it. It then runs the detector on a new cropped image and builds a FaceLiveness on
            // each call.
            const QImage upright = rotateBySensorOrientation(*ImageUtils::convertCameraImage(*request.cameraImage), 90);
            detector.predict(upright);
            const QImage crop = ImageUtils::cropImage(upright, config);
            detector.predict(crop);
            FaceLiveness faceLiveness(tflr::InterpreterRef::fromAddress(livenessAddress), [](const QString&) {});
            faceLiveness.predict(crop);
        };
        auto now = [&] {
            const IsolateData request{frame, detectorAddress, SendPort(), config};
            // The detection worker's reply carries the crop that the liveness request then uses.
            const DetectionReply reply = detection.run(request);
            liveness(reply.cropImage);
        };
        const std::vector<double> ms = interleavedMedians({previous, now}, 7, 1.0);
        const double previousFaults = faultsPerCall(previous), nowFaults = faultsPerCall(now);
        if (base == 0) base = ms[1];
        std::printf("  %4dx%-4d previous %7.2f ms, %6.0f page faults a call | now %6.2f ms, %4.1f page faults a call "
                    "(goal: a few dozen at most) | now/previous %.2f\n",
                    size.width, size.height, ms[0], previousFaults, ms[1], nowFaults, ms[1] / ms[0]);
        // The face check's goal across sizes is tighter than the card check's 1.5.
        ratioLine("now", ms[1], base, 1.1);

        Stages stages({"detect on the frame", "detect on the crop", "liveness"});
        // The staged run wraps the detector model directly instead of rebuilding it from its
        // address.
        Detector detector{tflr::InterpreterRef(detectorModel.get())};
        stages.measure([&](Stages& s) {
            const std::optional<UprightFrame> upright = UprightFrame::of(*frame, 90);
            detector.predict(*upright);
            s.mark();
            const QRect cropRect = ImageUtils::cropRect(upright->size(), config);
            // The detector reads the crop's region of the upright frame through UprightFramePart.
            detector.predict(UprightFramePart(*upright, cropRect));
            s.mark();
            // The liveness request gets the frame, its turn and the crop rectangle.
            liveness(UprightImage(frame, 90, cropRect));
            s.mark();
        });
        stages.print(ms[1]);
    }
}

// The whole frame turned while converting, into a reused image. The checks convert only their crop this
// way; the whole frame shows what the turn costs per pixel. libyuv converts, then turns the RGBA image.
void benchTurnedConversion() {
    std::printf("Frame turned upright while converting, NV21, whole frame:\n");
    for (const Size& size : kSizes) {
        const Nv21 nv21 = nv21Frame(test::randomYuvFrame(size.width, size.height, 9, 1, 0));
        std::printf("  %4dx%-4d", size.width, size.height);
        for (int degrees : {0, 90, 180, 270}) {
            // One upright view per turn. The pool below is created anew for each turn.
            const std::optional<UprightFrame> upright = UprightFrame::of(nv21.frame, degrees);
            ImagePool pool(1);
            // The rectangle covers the whole upright frame, whose sides swap at 90 and 270
            // degrees.
            const double ms = medianMs([&] { upright->image(QRect(QPoint(0, 0), upright->size()), pool); });
            std::printf(" | %3d degrees %6.3f ms (%.2f ns a pixel)", degrees, ms,
                        ms * 1e6 / (double(size.width) * size.height));
        }
        QImage target(size.width, size.height, QImage::Format_RGBA8888);
        // A 90-degree turn swaps the sides, so the turned image is height wide and width tall.
        QImage turned(size.height, size.width, QImage::Format_RGBA8888);
        const double convert = medianMs([&] {
            libyuv::NV21ToABGR(nv21.y.data(), size.width, nv21.vu.data(), size.width, target.bits(),
                               static_cast<int>(target.bytesPerLine()), size.width, size.height);
        });
        const double rotate = medianMs([&] {
            libyuv::ARGBRotate(target.constBits(), static_cast<int>(target.bytesPerLine()), turned.bits(),
                               static_cast<int>(turned.bytesPerLine()), size.width, size.height, libyuv::kRotate90);
        });
        // The sum of two separately measured medians, one for converting and one for turning.
        std::printf(" | libyuv 90 degrees %.3f ms\n", convert + rotate);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // Pins the process to the core it runs on now. If that fails, the run goes on unpinned and the
    // header says so.
    const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    std::printf("capture library benchmark (%s, median of repeated runs)\n",
                pinned ? "pinned to one core" : "not pinned");
    benchConversions();
    benchTurnedConversion();
    const Models models;
    // Without the full-size models, only the conversion timings print, and the program still exits
    // with 0.
    if (!models.present()) return 0;
    // The checks run with the Android platform selected, matching the NV21 frames they are given.
    Platform::setCurrent(PlatformKind::android);
    benchCardCheck(models);
    benchFaceCheck(models);
    return 0;
}
