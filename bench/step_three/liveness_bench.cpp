// The liveness video page at 30 frames per second from the virtual camera, measured on its UI thread.
// An event-loop probe (the application's notify) times every event the UI thread handles and sorts it:
// a frame handed to the page (the face check takes one every 300 ms and copies it, and passes over the
// rest), a message of the face-check workers (the verdict handling), a repaint (with the time of each
// widget's painting), anything else. Printed:
//  1. the UI-thread time per delivered frame (every event from one frame's delivery to the next), as
//     median / p95 / max and as a share of the 33-ms frame time, the same for the UI thread's own work
//     (its CPU clock, without the time it waited), and per kind of event its page faults and how often
//     another thread took the UI thread's core;
//  2. the verdict latency: from the hand-off of the frame whose verdict reaches the message line to the
//     line showing it. The page lets one verdict a second through to the line and the face check takes a
//     frame every 300 ms, by design; the probe blanks the line after each verdict, so the first verdict
//     past the window shows as a change, and what is measured starts at the frame that produced it.
// Each scene is first filmed by a bare page that shows only the camera's preview, in the same window and
// from the same camera, measured the same way: the floor of what showing those frames costs. The
// liveness page's UI-thread work per frame is then printed as a ratio to that floor (goal: at most 2).
// With the full-size random-weight models (tools/model_writer) in place of the bundled ones, on a drawn
// face picture and on the turning-head video; then, when testdata/mediapipe has it, with the published
// BlazeFace short-range model as the face detector, on a photograph. Goals are printed beside the
// measures; nothing fails on time.
//
// How to run: cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DEKYC_BENCH=ON &&
//   cmake --build build/bench --target liveness_bench && build/bench/bench/step_three/liveness_bench [seconds a run]
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/EKycApp.h"
#include "app/StepRouter.h"
#include "ekyc_sdk/ai_service/model_loader.h"
#include "platform/Assets.h"
#include "platform/BinaryMessenger.h"
#include "platform/CameraPreview.h"
#include "platform/Console.h"
#include "platform/MethodChannel.h"
#include "platform/Navigator.h"
#include "platform/virtual_camera/VirtualCameraService.h"
#include "step_three/EKycStepThreeLiveness.h"
#include "step_three/EKycStepThreeLivenessNotifier.h"
#include "utils/ScopeExit.h"

using namespace ekyc;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 30;
constexpr double kUiGoalMs = 2.0;
constexpr double kUiCpuGoalMs = 1.0;
constexpr double kFloorRatioGoal = 2.0;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Spread {
    std::size_t count = 0;
    double median = 0, p95 = 0, max = 0;
};

Spread spread(std::vector<double> samples) {
    Spread s;
    s.count = samples.size();
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    s.median = samples[samples.size() / 2];
    s.p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    s.max = samples.back();
    return s;
}

// What one event cost the UI thread.
struct EventCost {
    Clock::time_point start, end;
    double cpuMs = 0;     // the thread's own work, without the time it waited
    long faults = 0;      // minor page faults
    long preempted = 0;   // times another thread took its core
    double ms() const { return msBetween(start, end); }
};

// Sees each event the UI thread handles at the top of its loop; events sent while one is handled are
// part of it.
class EventWatcher {
public:
    virtual ~EventWatcher() = default;
    // Before the event; the receiver may be gone after it.
    virtual void before(QObject* receiver, QEvent* event) = 0;
    virtual void after(const EventCost& cost) = 0;
    // A widget painted within a repaint.
    virtual void painted(QObject* widget, double ms) = 0;
};

// The event-loop probe: the application's notify times each top-level event of the UI thread, and each
// widget's painting within a repaint, for the watcher.
class ProbedApplication : public QApplication {
public:
    using QApplication::QApplication;
    void watch(EventWatcher* watcher) { watcher_ = watcher; }

    bool notify(QObject* receiver, QEvent* event) override {
        if (!watcher_ || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        if (depth_ > 0) {
            if (event->type() != QEvent::Paint) return QApplication::notify(receiver, event);
            const auto start = Clock::now();
            const bool handled = QApplication::notify(receiver, event);
            watcher_->painted(receiver, msBetween(start, Clock::now()));
            return handled;
        }
        // What the watcher itself sets off is not timed.
        ++depth_;
        const ScopeExit leave([this] { --depth_; });
        watcher_->before(receiver, event);
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const double cpuBefore = threadCpuMs();
        EventCost cost;
        cost.start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        cost.end = Clock::now();
        cost.cpuMs = threadCpuMs() - cpuBefore;
        getrusage(RUSAGE_THREAD, &after);
        cost.faults = after.ru_minflt - before.ru_minflt;
        cost.preempted = after.ru_nivcsw - before.ru_nivcsw;
        watcher_->after(cost);
        return handled;
    }

private:
    EventWatcher* watcher_ = nullptr;
    int depth_ = 0;
};

enum Kind { kFrameTaken, kFramePassedOver, kReply, kRepaint, kOther, kKinds };
constexpr const char* kKindNames[kKinds] = {"frame taken by the face check", "frame passed over",
                                            "face-check worker message", "repaint", "other events"};

// What a page shows camera frames with: the controller that hands them over, and on the liveness page the
// face check that takes some of them and the message line that shows its verdicts.
struct FrameSubject {
    std::function<QObject*()> controller;
    std::function<const sdk::FaceValidation*()> faceCheck = [] { return nullptr; };
    QPointer<QLabel> message;
    QPointer<EKycStepThreeLivenessNotifier> holder;
};

FrameSubject livenessSubject(EKycStepThreeLiveness& page, EKycStepThreeLivenessNotifier& holder) {
    QPointer<EKycStepThreeLiveness> guarded(&page);
    return {[guarded]() -> QObject* { return guarded ? guarded->controller() : nullptr; },
            [guarded]() -> const sdk::FaceValidation* { return guarded ? guarded->faceValidation() : nullptr; },
            page.findChild<QLabel*>(QStringLiteral("message")), &holder};
}

// What the UI thread does for a page that shows camera frames, event by event.
class PageProbe : public EventWatcher {
public:
    explicit PageProbe(FrameSubject subject) : subject_(std::move(subject)), message_(subject_.message) {
        // Blanked, so the next verdict the page lets through shows as a change.
        if (subject_.holder) subject_.holder->setLivenessMessage(QString());
        if (message_) shown_ = message_->text();
    }

    void before(QObject* receiver, QEvent* event) override {
        kind_ = classify(receiver, event);
        const sdk::FaceValidation* check = subject_.faceCheck();
        wasThrottled_ = !check || check->throttler.isActive();
    }

    void after(const EventCost& cost) override {
        const double ms = cost.ms();
        if (kind_ == kFramePassedOver) {
            // Only a frame that goes to the detection worker opens the face check's 300-ms window.
            const sdk::FaceValidation* check = subject_.faceCheck();
            if (!wasThrottled_ && check && check->throttler.isActive()) {
                kind_ = kFrameTaken;
                pending_ = Pending{cost.start};
            }
            if (periodOpen_) {
                frameMs_.push_back(periodMs_);
                frameCpuMs_.push_back(periodCpuMs_);
            }
            periodOpen_ = true;
            periodMs_ = periodCpuMs_ = 0;
        }
        if (periodOpen_) {
            periodMs_ += ms;
            periodCpuMs_ += cost.cpuMs;
        }
        eventMs_[kind_].push_back(ms);
        faults_[kind_] += cost.faults;
        preempted_[kind_] += cost.preempted;
        if (kind_ == kReply && pending_) {
            pending_->uiMs += ms;
            ++pending_->replies;
        }
        if (pending_ && kind_ == kFrameTaken) pending_->uiMs += ms;
        watchMessage(cost.end);
    }

    void painted(QObject* widget, double ms) override {
        QString name = widget->objectName();
        if (name.isEmpty()) name = QString::fromLatin1(widget->metaObject()->className());
        paintMs_[name] += ms;
    }

    const std::vector<double>& frameMs() const { return frameMs_; }
    const std::vector<double>& frameCpuMs() const { return frameCpuMs_; }
    // Milliseconds each widget spent painting, in all.
    const std::map<QString, double>& paintMs() const { return paintMs_; }
    const std::vector<double>& eventMs(Kind kind) const { return eventMs_[kind]; }
    long faults(Kind kind) const { return faults_[kind]; }
    long preempted(Kind kind) const { return preempted_[kind]; }
    const std::vector<double>& latencyMs() const { return latencyMs_; }
    const std::vector<double>& latencyUiMs() const { return latencyUiMs_; }
    int throughLivenessModel() const { return throughLivenessModel_; }

private:
    struct Pending {
        Clock::time_point start;
        double uiMs = 0;  // of the hand-off and the replies since
        int replies = 0;
    };

    Kind classify(QObject* receiver, QEvent* event) const {
        switch (event->type()) {
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
            case QEvent::Paint:
            case QEvent::Expose: return kRepaint;
            case QEvent::MetaCall:
                // The virtual camera hands its frames over through calls queued to the controller, the
                // face-check workers their replies and console lines through calls queued to a plain object.
                if (QObject* controller = subject_.controller(); controller && receiver == controller)
                    return kFramePassedOver;
                if (receiver->metaObject() == &QObject::staticMetaObject) return kReply;
                return kOther;
            default: return kOther;
        }
    }

    void watchMessage(Clock::time_point end) {
        if (!message_ || message_->text() == shown_) return;
        shown_ = message_->text();
        if (shown_.isEmpty()) return;
        if (kind_ == kReply && pending_) {
            latencyMs_.push_back(msBetween(pending_->start, end));
            latencyUiMs_.push_back(pending_->uiMs);
            // A verdict without the liveness model comes with the detection reply, the only message.
            if (pending_->replies >= 2) ++throughLivenessModel_;
        }
        pending_.reset();
        // Blanked, so the next verdict the page lets through shows as a change.
        if (subject_.holder) subject_.holder->setLivenessMessage(QString());
        shown_ = message_->text();
    }

    FrameSubject subject_;
    QPointer<QLabel> message_;
    QString shown_;
    Kind kind_ = kOther;
    bool wasThrottled_ = true;
    bool periodOpen_ = false;
    double periodMs_ = 0, periodCpuMs_ = 0;
    std::vector<double> frameMs_, frameCpuMs_;
    std::array<std::vector<double>, kKinds> eventMs_;
    std::array<long, kKinds> faults_{}, preempted_{};
    std::optional<Pending> pending_;
    std::map<QString, double> paintMs_;
    std::vector<double> latencyMs_, latencyUiMs_;
    int throughLivenessModel_ = 0;
};

// An asset root like the module's own, with the bundled models replaced by the full-size ones.
class FullSizeModelAssets {
public:
    FullSizeModelAssets() {
        const QDir bundled(Assets::path(QString()));
        QDir assets(folder_.path());
        if (!folder_.isValid() || !assets.mkpath(QStringLiteral("assets/models"))) return;
        assets.cd(QStringLiteral("assets"));
        for (const QString& entry : bundled.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry != QLatin1String("models") && !QFile::link(bundled.filePath(entry), assets.filePath(entry))) return;
        for (const Swap& swap : kSwaps) {
            const QString generated = QStringLiteral(EKYC_GENERATED_MODELS_DIR "/") + QLatin1String(swap.generated);
            if (!QFileInfo::exists(generated)) {
                std::printf("%s missing; build the full_size_models target first\n", qPrintable(generated));
                return;
            }
            if (!QFile::link(generated, assets.filePath(QLatin1String(swap.asset)))) return;
        }
        ok_ = true;
    }
    bool ok() const { return ok_; }
    QString root() const { return folder_.path(); }

private:
    struct Swap {
        const char* asset;
        const char* generated;
    };
    static constexpr Swap kSwaps[] = {
        {sdk::kFaceDetectionModel, "blazeface_256_fp16.tflite"},
        {sdk::kFaceLivenessModel, "mobilenetv2_0.25_224_6classes.tflite"},
        {sdk::kCardLivenessModel, "mobilenetv2_1.0_224_26classes.tflite"},
    };
    QTemporaryDir folder_;
    bool ok_ = false;
};

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until) return false;
        runFor(20);
    }
    return true;
}

struct Run {
    const char* name;
    QString scene;     // a picture or a video the camera films
    QString detector;  // the face-detector setting; empty: the full-size random-weight detector
};

void printSpread(const char* label, const Spread& s, const char* unit = "ms") {
    std::printf("%s median %.3f %s | p95 %.3f %s | max %.3f %s", label, s.median, unit, s.p95, unit, s.max, unit);
}

// Where the repaints' time goes: the widgets that took most, the rest, and what Qt does around the
// painting (composing the backing store and flushing it).
void printRepaintBreakdown(const PageProbe& probe, long frames) {
    constexpr std::size_t kShown = 5;
    std::vector<std::pair<double, QString>> widgets;
    double painting = 0;
    for (const auto& [name, ms] : probe.paintMs()) {
        widgets.push_back({ms, name});
        painting += ms;
    }
    std::sort(widgets.rbegin(), widgets.rend());
    double repaints = 0;
    for (double ms : probe.eventMs(kRepaint)) repaints += ms;
    double others = 0;
    std::printf("    repaint, mean per frame by widget:");
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (i < kShown)
            std::printf(" %s %.3f ms |", qPrintable(widgets[i].second), widgets[i].first / double(frames));
        else
            others += widgets[i].first;
    }
    std::printf(" the other widgets %.3f ms | composing and flushing %.3f ms\n", others / double(frames),
                std::max(0.0, repaints - painting) / double(frames));
}

// What the ratio to the floor compares: the UI thread's own work per frame, as the median of the frames
// and as the thread's whole CPU clock over the run divided by the frames.
struct FrameCost {
    double medianCpuMs = 0;
    double meanCpuMs = 0;
    bool measured() const { return meanCpuMs > 0; }
};

// The UI thread's time per frame and where the repaints' time went.
FrameCost reportFrames(const PageProbe& probe, long frames, double seconds, double cpuMs) {
    std::printf("  %ld frames in %.1f s (%.1f a second)\n", frames, seconds, double(frames) / seconds);
    if (frames <= 0) return {};
    const Spread perFrame = spread(probe.frameMs());
    printSpread("  UI thread per frame:", perFrame);
    std::printf(" = %.1f%% / %.1f%% / %.1f%% of the %.1f-ms frame time\n", 100 * perFrame.median / kFrameMs,
                100 * perFrame.p95 / kFrameMs, 100 * perFrame.max / kFrameMs, kFrameMs);
    const Spread own = spread(probe.frameCpuMs());
    printSpread("    of it the UI thread's own work (its CPU clock, without waits):", own);
    std::printf("; the whole thread's CPU clock %.3f ms a frame\n", cpuMs / double(frames));
    for (int kind = 0; kind < kKinds; ++kind) {
        const Spread s = spread(probe.eventMs(Kind(kind)));
        if (s.count == 0) continue;
        std::printf("    %-30s %5.2f a frame,", kKindNames[kind], double(s.count) / double(frames));
        printSpread(" each", s);
        std::printf(" | %ld page faults, preempted %ld times\n", probe.faults(Kind(kind)), probe.preempted(Kind(kind)));
    }
    printRepaintBreakdown(probe, frames);
    return {own.median, cpuMs / double(frames)};
}

// The liveness page's goals and its verdict latency.
void reportPage(const PageProbe& probe, const FrameCost& cost) {
    const Spread perFrame = spread(probe.frameMs());
    std::printf("  goal under %.0f ms of UI-thread time a frame: median %s, p95 %s\n", kUiGoalMs,
                perFrame.median < kUiGoalMs ? "met" : "NOT met", perFrame.p95 < kUiGoalMs ? "met" : "NOT met");
    std::printf("  goal at most %.0f ms of the UI thread's own work a frame: median %s\n", kUiCpuGoalMs,
                cost.medianCpuMs <= kUiCpuGoalMs ? "met" : "NOT met");

    const Spread latency = spread(probe.latencyMs());
    printSpread("  Verdict latency, frame taken -> message line:", latency);
    std::printf(" (%zu verdicts, %d through the liveness model)\n", latency.count, probe.throughLivenessModel());
    if (latency.count == 0) {
        std::printf("    no verdict reached the message line\n");
        return;
    }
    std::printf("    goal within one frame time (%.1f ms) after the throttle window: median %s, p95 %s; of it on the "
                "UI thread: median %.3f ms, the rest in the workers and the queues\n",
                kFrameMs, latency.median <= kFrameMs ? "met" : "NOT met", latency.p95 <= kFrameMs ? "met" : "NOT met",
                spread(probe.latencyUiMs()).median);
}

void reportRatio(const FrameCost& floor, const FrameCost& page) {
    if (!floor.measured() || !page.measured()) return;
    const double median = page.medianCpuMs / floor.medianCpuMs;
    const double mean = page.meanCpuMs / floor.meanCpuMs;
    std::printf("  Liveness page against the preview alone, UI thread's own work a frame: median %.3f / %.3f ms = "
                "%.2fx, whole clock %.3f / %.3f ms = %.2fx; goal at most %.0fx: %s\n",
                page.medianCpuMs, floor.medianCpuMs, median, page.meanCpuMs, floor.meanCpuMs, mean, kFloorRatioGoal,
                median <= kFloorRatioGoal && mean <= kFloorRatioGoal ? "met" : "NOT met");
}

const char* kConfig = R"({"partner_code":"KORVEL_PARTNER","color":"#00A651","env":"dev"})";

// Watches the UI thread for `seconds` while a page shows frames.
struct Measured {
    FrameCost cost;
    std::unique_ptr<PageProbe> probe;
};

Measured watchFor(ProbedApplication& app, FrameSubject subject, const std::function<long()>& framesSeen,
                  double seconds) {
    Measured measured{{}, std::make_unique<PageProbe>(std::move(subject))};
    const long framesBefore = framesSeen();
    const double cpuBefore = threadCpuMs();
    const auto start = Clock::now();
    app.watch(measured.probe.get());
    runFor(int(seconds * 1000));
    app.watch(nullptr);
    const double elapsed = msBetween(start, Clock::now()) / 1000;
    measured.cost = reportFrames(*measured.probe, framesSeen() - framesBefore, elapsed, threadCpuMs() - cpuBefore);
    return measured;
}

// The floor: a page with nothing but the camera's preview over all of it.
class PreviewOnlyPage : public QWidget {
public:
    explicit PreviewOnlyPage(CameraController* controller) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* preview = new CameraPreview(this);
        layout->addWidget(preview);
        preview->setController(controller);
    }
};

// Counts the frames a controller hands over (its image stream is not needed to show them).
class FrameCounter : public QObject {
public:
    explicit FrameCounter(CameraController& controller) {
        connect(&controller, &CameraController::previewChanged, this, [this] { ++frames_; });
    }
    long frames() const { return frames_; }

private:
    long frames_ = 0;
};

FrameCost measureFloor(ProbedApplication& app, EKycApp& ekyc, CameraService& cameras, double seconds) {
    std::printf("  The camera's preview alone (the floor):\n");
    const std::shared_ptr<CameraController> controller = cameras.createController(
        ekyc.cameras().at(1), ResolutionPreset::high, false);
    QCoro::Task<void> opening = controller->initialize();
    Navigator& navigator = ekyc.window().navigator();
    navigator.push(new PreviewOnlyPage(controller.get()));
    FrameCounter counter(*controller);
    FrameCost cost;
    if (!waitUntil([&] { return controller->value().isInitialized && counter.frames() > 0; }, 20000)) {
        std::printf("  the camera did not start\n");
    } else {
        runFor(1000);  // warm-up: the preview's size reaches the camera's scaler
        QObject* source = controller.get();
        FrameSubject subject;
        subject.controller = [source] { return source; };
        cost = watchFor(app, std::move(subject), [&] { return counter.frames(); }, seconds).cost;
    }
    QCoro::Task<void> closing = controller->dispose();
    waitUntil([&] { return controller->isDisposed(); }, 5000);
    navigator.pop();
    QCoreApplication::processEvents();
    return cost;
}

FrameCost measurePage(ProbedApplication& app, EKycApp& ekyc, VirtualCameraService& cameras, double seconds) {
    std::printf("  The liveness page:\n");
    Navigator& navigator = ekyc.window().navigator();
    navigator.push(createStepScreen(ekyc.buildContext(), {StepScreen::stepThreeLiveness, {}}));
    QPointer<EKycStepThreeLiveness> page = qobject_cast<EKycStepThreeLiveness*>(navigator.topRoute()->content());
    const bool ready = page && waitUntil(
                                   [&] {
                                       return page->isCameraInitialized() && page->framesSeen() > 0 &&
                                              page->faceValidation() && page->faceValidation()->isReady();
                                   },
                                   20000);
    if (!ready) {
        std::printf("  the page's camera or face check did not start\n");
        return {};
    }
    const QSize frame = cameras.frameSize(ResolutionPreset::high);
    std::printf("  %dx%d frames, the page %dx%d\n", frame.width(), frame.height(), page->width(), page->height());
    runFor(2000);  // warm-up: pools filled, models run, pixmaps scaled
    const Measured measured = watchFor(app, livenessSubject(*page, ekyc.providers().read<EKycStepThreeLivenessNotifier>()),
                                       [&] { return page ? page->framesSeen() : 0L; }, seconds);
    if (measured.cost.measured()) reportPage(*measured.probe, measured.cost);
    return measured.cost;
}

// The scene filmed by the preview alone, then by the liveness page, each for `seconds` after a warm-up.
void measure(ProbedApplication& app, const Run& run, double seconds) {
    std::printf("\n%s\n", run.name);
    if (run.detector.isEmpty())
        qunsetenv("EKYC_FACE_DETECTION_MODEL");
    else
        qputenv("EKYC_FACE_DETECTION_MODEL", run.detector.toUtf8());

    LocalBinaryMessenger messenger;
    BinaryMessenger::setDefaultMessenger(&messenger.moduleSide());
    MethodChannel(QStringLiteral("config"), &messenger.hostSide()).setMethodCallHandler([](const MethodCall&) -> QVariant {
        return QString::fromLatin1(kConfig);
    });
    MethodChannel(QStringLiteral("event"), &messenger.hostSide()).setMethodCallHandler([](const MethodCall&) -> QVariant {
        return {};
    });
    VirtualCameraService cameras(std::make_shared<VirtualScene>(QStringList{run.scene}));
    {
        EKycApp ekyc(cameras.options().cameras, &cameras);
        ekyc.window().show();
        const FrameCost floor = measureFloor(app, ekyc, cameras, seconds);
        const FrameCost page = measurePage(app, ekyc, cameras, seconds);
        reportRatio(floor, page);
    }
    QCoreApplication::processEvents();
    BinaryMessenger::setDefaultMessenger(nullptr);
}

// The portrait held up with its face in the page's oval (the face sits at 52 % across and 40 % down it).
QString photographScene(const QString& photo, const QTemporaryDir& folder) {
    const QImage portrait(photo);
    if (portrait.isNull()) return {};
    QImage frame(720, 1280, QImage::Format_RGB32);
    frame.fill(QColor(128, 128, 128));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF shown = QSizeF(portrait.size()) * 2.1;
    painter.drawImage(QRectF(QPointF(360 - 0.52 * shown.width(), 520 - 0.40 * shown.height()), shown), portrait);
    painter.end();
    const QString file = folder.filePath(QStringLiteral("photograph.png"));
    return frame.save(file) ? file : QString();
}

QString machine() {
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    QString model = QStringLiteral("unknown CPU");
    if (cpuinfo.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cpuinfo.readAll().split('\n'))
            if (line.startsWith("model name")) {
                model = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                break;
            }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QString load = loadavg.open(QIODevice::ReadOnly) ? QString::fromUtf8(loadavg.readAll()).section(' ', 0, 2) : QString();
    return QStringLiteral("%1, %2 cores, load average %3").arg(model).arg(QThread::idealThreadCount()).arg(load);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ProbedApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(3.0, std::atof(argv[1])) : 20.0;

    // The page's console lines cost what writing them costs, without filling the report.
    FILE* discard = std::fopen("/dev/null", "w");
    Console::setSink([discard](const QString& line) {
        if (!discard) return;
        const QByteArray utf8 = line.toUtf8();
        std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), discard);
        std::fputc('\n', discard);
        std::fflush(discard);
    });

#ifdef NDEBUG
    const char* build = "release build";
#else
    const char* build = "debug build: not representative";
#endif
    std::printf("liveness page benchmark (%s, Qt platform %s, %.0f s a run)\n%s\n", build,
                qPrintable(QGuiApplication::platformName()), seconds, qPrintable(machine()));

    // Read before the asset root moves.
    const QString face = Assets::path(QStringLiteral("samples/face/01-face.png"));
    const QString turning = Assets::path(QStringLiteral("samples/face/10-turning-head.mp4"));
    FullSizeModelAssets assets;
    if (!assets.ok()) {
        std::printf("could not lay out the full-size models\n");
        return 0;
    }
    qputenv("EKYC_ASSET_ROOT", assets.root().toUtf8());

    std::vector<Run> runs = {
        {"Full-size random-weight models, the drawn face picture held still", face, {}},
        {"Full-size random-weight models, the turning-head video", turning, {}},
    };
    const QString blazeFace = QStringLiteral(EKYC_TESTDATA_DIR "/mediapipe/face_detection_short_range.tflite");
    // Debian's python-matplotlib-data ships this portrait.
    const QString portrait = QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg");
    QTemporaryDir scenes;
    if (QFileInfo::exists(blazeFace)) {
        const QString photograph = QFileInfo::exists(portrait) ? photographScene(portrait, scenes) : QString();
        if (!photograph.isEmpty())
            runs.push_back({"BlazeFace short-range detector and the full-size liveness model, a photograph", photograph,
                            blazeFace});
        else
            runs.push_back({"BlazeFace short-range detector and the full-size liveness model, the drawn face", face,
                            blazeFace});
    } else {
        std::printf("(%s missing: run scripts/setup.sh for the BlazeFace run)\n", qPrintable(blazeFace));
    }
    for (const Run& run : runs) measure(app, run, seconds);

    Console::setSink(nullptr);
    if (discard) std::fclose(discard);
    return 0;
}
