/*
 * Extends the capture fixture to step three's liveness page. SetUp divides the page's timings by
 * 10 and TearDown puts the divisor back to 1. startLiveness fills the scene with face samples,
 * starts the module, uploads a generated card for both sides and pushes the liveness instruction;
 * openVideoPage then presses "start" and waits for a streaming camera and a ready face validation.
 * PassThroughController wraps another CameraController, forwarding its opening, closing and
 * recording and relaying its previews and frames. The remaining helpers find the page and dialogs
 * on the route stack, wait on the notifier's state and message, and script the back end's liveness
 * answer.
 */
#include "LivenessFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include "apis/ApiHelper.h"
#include "app/StepRouter.h"
#include "helpers/ToastHelper.h"
#include "platform/Assets.h"
#include "platform/TemporaryDirectory.h"
#include "step_three/CaptureWidgets.h"
#include "support/CameraScreenProbe.h"

namespace ekyc::test {

// Takes its description, resolution preset, audio setting and image format from the wrapped
// controller, and shares ownership of it.
PassThroughController::PassThroughController(std::shared_ptr<CameraController> inner)
    : CameraController(inner->description(), inner->resolutionPreset(), inner->enableAudio(), inner->imageFormatGroup()),
      inner_(std::move(inner)) {
    // Re-emits the wrapped controller's preview changes as its own.
    QObject::connect(inner_.get(), &CameraController::previewChanged, this, &CameraController::previewChanged);
}

void PassThroughController::paintPreview(QPainter& painter, const QRectF& target) const {
    inner_->paintPreview(painter, target);
}

// The image stream starts only after the wrapped controller has finished initializing; each frame
// is handed on. The returned size is the wrapped controller's preview size at that moment.
QCoro::Task<QSize> PassThroughController::open() {
    QCoro::Task<void> opening = inner_->initialize();
    co_await std::move(opening);
    inner_->startImageStream([this](const CameraFrame& frame) { handOn(frame); });
    QSize size = inner_->value().previewSize;
    co_return size;
}

QCoro::Task<void> PassThroughController::close() {
    QCoro::Task<void> closing = inner_->dispose();
    co_await std::move(closing);
}

// The given path is ignored; the wrapped controller picks where it records, and endRecording
// returns that path.
QCoro::Task<void> PassThroughController::beginRecording(QString) {
    QCoro::Task<void> starting = inner_->startVideoRecording();
    co_await std::move(starting);
}

QCoro::Task<QString> PassThroughController::endRecording() {
    QCoro::Task<QString> stopping = inner_->stopVideoRecording();
    QString path = co_await std::move(stopping);
    co_return path;
}

// Every file in the face folder, unfiltered and sorted by name, so a FaceSample value is an index
// into this list.
QStringList faceSamples() {
    QStringList files;
    const QDir folder(Assets::path(QStringLiteral("samples/face")));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) files << folder.filePath(name);
    return files;
}

// Status and message are inserted into the JSON unescaped, so they must contain no double quote or
// backslash.
std::string livenessEnvelope(const char* status, const char* message) {
    return std::string(R"({"status":")") + status + R"(","code":"KYC-03","message":")" + message +
           R"(","path":"/pid/liveness","requestId":"r-1","data":{}})";
}

void LivenessFixture::SetUp() {
    CaptureFixture::SetUp();
    // The divisor is static, which is why TearDown sets it back to 1 for later tests.
    EKycStepThreeLiveness::setTimeDivisorForTesting(10);
}

void LivenessFixture::TearDown() {
    CaptureFixture::TearDown();
    EKycStepThreeLiveness::setTimeDivisorForTesting(1);
}

void LivenessFixture::startLiveness(int cameras, QStringList scene) {
    if (scene.isEmpty()) {
        scene = faceSamples();
        // Fewer than ten face files stops the start.
        ASSERT_GE(scene.size(), 10) << "face samples missing under assets/samples/face";
    }
    start(cameras, scene);
    // A failed ASSERT inside start returns only from start; this check stops startLiveness too.
    ASSERT_FALSE(HasFatalFailure());
    openInstruction();
}

void LivenessFixture::startLivenessWith(CameraService& service, VirtualScene* filmed) {
    startWith(service, filmed);
    ASSERT_FALSE(HasFatalFailure());
    openInstruction();
}

void LivenessFixture::openInstruction() {
    // The identity document, read by the back end: the liveness video is accepted only after it.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("side.jpg"));
    // A plain 320 by 200 filled image; its content is not checked here.
    QImage card(320, 200, QImage::Format_RGB32);
    card.fill(QColor(30, 60, 220));
    ASSERT_TRUE(card.save(file, "JPG"));
    for (const char* side : {"front", "back"}) {
        const ApiResponse answer = await(ApiHelper().upload(
            QStringLiteral("user-api/lead-auth/private/api/pid/") + QLatin1String(side), file, QLatin1String(side)));
        // Both uploads, front then back, must answer 200; otherwise the body is printed.
        ASSERT_EQ(answer.statusCode, 200) << answer.body().toStdString();
    }
    // Resets the back end only after both uploads have been answered.
    backend().reset();
    navigator().push(createStepScreen(context(), {StepScreen::livenessInstruction, {}}));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeLivenessInstruction")));
}

// Returns the page even when the camera or face-validation waits failed, since those are only
// EXPECT failures.
EKycStepThreeLiveness* LivenessFixture::openVideoPage() {
    click(need(QStringLiteral("start")));
    if (!waitForTop(QStringLiteral("EKycStepThreeLiveness"))) return nullptr;
    EXPECT_TRUE(waitForCamera());
    EXPECT_TRUE(waitUntil([this] { return page() && page()->faceValidation() && page()->faceValidation()->isReady(); }));
    return page();
}

// Searches from the newest route down, so a dialog pushed above the page does not hide it.
EKycStepThreeLiveness* LivenessFixture::page() const {
    const auto& routes = navigator().routes();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
        if (auto* found = qobject_cast<EKycStepThreeLiveness*>((*it)->content())) return found;
    return nullptr;
}

bool LivenessFixture::waitForCamera(int ms) {
    return waitUntil(
        [this] {
            auto* shown = page();
            // Ready means initialized, not switching, at least one frame seen and a controller
            // streaming images.
            if (!shown || !shown->isCameraInitialized() || shown->isSwitchingCamera()) return false;
            const long seen = shown->framesSeen();
            return seen > 0 && shown->controller() && shown->controller()->value().isStreamingImages;
        },
        std::chrono::milliseconds(ms));
}

void LivenessFixture::show(FaceSample sample) {
    auto* shown = page();
    ASSERT_TRUE(shown);
    scene().show(int(sample));
    ASSERT_TRUE(waitForFreshFrames(*shown));
}

// State and message must match in the same poll. On timeout the failure prints the current pair
// next to the expected one.
bool LivenessFixture::waitForState(int state, const QString& message, int ms) {
    const bool reached = waitUntil(
        [&] { return liveness().saptureButtonState() == state && liveness().livenessMessage() == message; },
        std::chrono::milliseconds(ms));
    EXPECT_TRUE(reached) << "state " << liveness().saptureButtonState() << " \""
                         << liveness().livenessMessage().toStdString() << "\", not " << state << " \""
                         << message.toStdString() << "\"";
    return reached;
}

void LivenessFixture::record() { click(need(QStringLiteral("record"))); }

bool LivenessFixture::waitForRecordingToEnd(int ms) {
    return waitUntil(
        [this] {
            const int state = liveness().saptureButtonState();
            // Ends when the state leaves recording and processing, or sooner when the retry dialog
            // appears while the state has not changed.
            return state != EKycStepThreeLivenessNotifier::kRecording && state != EKycStepThreeLivenessNotifier::kProcessing
                       ? true
                       : dialog(QStringLiteral("alert_dialog_liveness_retry")) != nullptr;
        },
        std::chrono::milliseconds(ms));
}

// Matches a route's content by object name anywhere on the stack, not only on top.
QWidget* LivenessFixture::dialog(const QString& key) const {
    for (Route* route : navigator().routes())
        if (route->content() && route->content()->objectName() == key) return route->content();
    return nullptr;
}

// All label texts of the dialog joined by " | ", or an empty string when the dialog is absent.
QString LivenessFixture::dialogText(const QString& key) const {
    QStringList texts;
    if (QWidget* shown = dialog(key))
        for (QLabel* label : shown->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QStringLiteral(" | "));
}

// Clicks the first button whose text matches exactly; the test fails when the dialog or the button
// is missing.
void LivenessFixture::tapDialogButton(const QString& key, const QString& text) {
    QWidget* shown = dialog(key);
    ASSERT_TRUE(shown) << "no dialog " << key.toStdString();
    for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            click(button);
            return;
        }
    }
    FAIL() << "no button " << text.toStdString() << " in " << key.toStdString();
}

void LivenessFixture::scriptLiveness(int status, const std::string& body, int times, int delayMs) {
    // The path is given a leading slash, which kLivenessPath does not carry.
    backend().scriptAnswer(
        {{"path", "/" + kLivenessPath}, {"status", status}, {"body", body}, {"times", times}, {"delayMs", delayMs}});
}

QStringList LivenessFixture::leftoverVideos() const {
    // Names of .mp4 files directly in the temporary directory, not in its subfolders.
    return QDir(TemporaryDirectory::path()).entryList({QStringLiteral("*.mp4")}, QDir::Files);
}

}  // namespace ekyc::test
