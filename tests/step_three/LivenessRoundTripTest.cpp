// The video page however it is opened (the instruction page, the personal details' back action, a
// resumed lead), the round trips between it and the personal details, leaving it, and the camera switch
// racing an opening camera, a recording or an upload.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "LivenessFixture.h"
#include "apis/ApiHelper.h"
#include "HeldAnswerServer.h"
#include "platform/Completer.h"
#include "platform/Platform.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_three/CaptureWidgets.h"
#include "step_three/EKycStepThreeLivenessInstruction.h"
#include "support/CameraScreenProbe.h"
#include "utils/ScopeExit.h"

namespace ekyc::test {
namespace {

using Holder = EKycStepThreeLivenessNotifier;

const QString kVideoPage = QStringLiteral("EKycStepThreeLiveness");
const QString kInstruction = QStringLiteral("EKycStepThreeLivenessInstruction");
const QString kPersonalDetails = QStringLiteral("EKycStepFourPointOne");
const QString kRetryDialog = QStringLiteral("alert_dialog_liveness_retry");
// A recording of 7 s, its upload and the back end's check of the film: a bound only a hang reaches,
// however loaded the machine is.
constexpr std::chrono::seconds kFilmAnswered(60);

// Threads of this process named as the face check's workers (the name cut to the system's 15 characters).
int faceCheckWorkers() {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "InferenceIsolat") ++count;
    }
    return count;
}

// Virtual cameras whose openings the test can hold: while held, a camera being opened waits, as a slow
// camera does, until the test lets it go on.
class HeldOpenings {
public:
    void hold() { holding_ = true; }
    // Lets every waiting opening go on, and the later ones pass.
    void letGo() {
        holding_ = false;
        for (Completer<bool>& gate : waiting_) gate.complete(true);
        waiting_.clear();
    }
    int waiting() const { return int(waiting_.size()); }
    // An opening waits here while held.
    Completer<bool> gate() {
        Completer<bool> gate;
        if (holding_) waiting_.push_back(gate);
        else gate.complete(true);
        return gate;
    }

private:
    bool holding_ = false;
    std::vector<Completer<bool>> waiting_;
};

class HeldController : public PassThroughController {
public:
    HeldController(std::shared_ptr<CameraController> inner, HeldOpenings& openings,
                   std::shared_ptr<const bool> framesHeld)
        : PassThroughController(std::move(inner)), gate_(openings.gate()), framesHeld_(std::move(framesHeld)) {}

protected:
    QCoro::Task<QSize> open() override {
        Completer<bool> gate = gate_;
        co_await gate;
        QCoro::Task<QSize> opening = PassThroughController::open();
        QSize size = co_await std::move(opening);
        co_return size;
    }
    void handOn(const CameraFrame& frame) override {
        if (!*framesHeld_) PassThroughController::handOn(frame);
    }

private:
    Completer<bool> gate_;  // taken when the controller is made, so a later hold does not catch it
    std::shared_ptr<const bool> framesHeld_;  // shared: a controller may outlive the test's service
};

class HeldCameraService : public CameraService {
public:
    explicit HeldCameraService(VirtualCameraOptions options)
        : inner_(std::make_shared<VirtualScene>(faceSamples()), std::move(options)) {}

    HeldOpenings openings;
    VirtualScene& scene() { return inner_.scene(); }
    // While frames are held, an open camera shows its picture but hands the page no frame, so the face
    // check gives no verdict.
    void holdFrames(bool held) { *framesHeld_ = held; }

    QCoro::Task<std::vector<CameraDescription>> availableCameras() override { return inner_.availableCameras(); }
    std::shared_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) override {
        return std::make_shared<HeldController>(inner_.createController(camera, preset, enableAudio), openings,
                                                framesHeld_);
    }

private:
    VirtualCameraService inner_;
    std::shared_ptr<bool> framesHeld_ = std::make_shared<bool>(false);
};

class LivenessRoundTrip : public LivenessFixture {
protected:
    int countOf(const QString& name) const { return int(routeNames().count(name)); }
    bool isPersonalDetailsOnTop() const { return top() && top()->objectName() == kPersonalDetails; }

    // Films the face until the page is ready, records, and waits for the personal details the accepted
    // video opens.
    void recordUntilPersonalDetails() {
        show(kFace);
        ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
        const std::size_t uploads = livenessUploads().size();
        record();
        ASSERT_TRUE(waitUntil([this] { return isPersonalDetailsOnTop(); }, kFilmAnswered))
            << "state " << liveness().saptureButtonState() << ", countdown " << page()->countdown();
        EXPECT_EQ(livenessUploads().size(), uploads + 1);
        // The back arrow takes taps once the personal details have loaded.
        ASSERT_TRUE(waitUntil([this] {
            return context().read<EKycStepFourNotifier>().isFourPointOneLoaded() && !context().loadingOverlay().isShowing();
        }));
    }

    // The personal details' back arrow, and the video page it leads to with its camera streaming.
    EKycStepThreeLiveness* backFromPersonalDetails() {
        click(need(QStringLiteral("back")));
        if (!waitForTop(kVideoPage)) return nullptr;
        EXPECT_TRUE(waitUntil([this] { return page()->countdown() == LivenessFlow::kCountdownStart; }))
            << "the page still shows the last recording's end";
        EXPECT_TRUE(waitForCamera());
        EXPECT_TRUE(waitUntil([this] { return page()->faceValidation() && page()->faceValidation()->isReady(); }));
        return page();
    }

    // Types into the text box inside `field` as a keyboard does.
    void typeInto(const QString& field, const QString& text) {
        QWidget* box = need(field);
        ASSERT_TRUE(box);
        auto* edit = qobject_cast<QLineEdit*>(box);
        if (!edit) edit = box->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        click(edit);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() != nullptr; }));
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QApplication::processEvents();
        }
    }
};

}  // namespace

// The back end's lead left after its video resumes on the personal details; their back arrow puts a
// video page in their place, and that page records, uploads and opens the personal details again.
TEST_F(LivenessRoundTrip, AResumedLeadRecordsOnTheVideoPageThePersonalDetailsOpen) {
    startLiveness();
    // Back to the first page, where the customer starts as the host opens the module.
    while (navigator().canPop()) navigator().pop();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepOne")));
    typeInto(QStringLiteral("phoneField"), QStringLiteral("0912345678"));
    typeInto(QStringLiteral("idField"), QStringLiteral("079090001234"));
    click(need(QStringLiteral("submit")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycOtp")));
    click(need<QLineEdit>(QStringLiteral("otpBox1")));
    for (const char digit : std::string(kTestOtp)) {
        QTest::keyClick(QApplication::focusWidget(), digit);
        QApplication::processEvents();
    }
    click(need(QStringLiteral("confirm")));
    ASSERT_TRUE(waitForTop(kPersonalDetails));
    ASSERT_TRUE(waitUntil([this] {
        return context().read<EKycStepFourNotifier>().isFourPointOneLoaded() && !context().loadingOverlay().isShowing();
    }));

    EKycStepThreeLiveness* video = backFromPersonalDetails();
    ASSERT_TRUE(video);
    EXPECT_EQ(routeNames(), (QStringList{QStringLiteral("EKycStepOne"), kVideoPage}));
    shot(QStringLiteral("step3_liveness_from_personal_details"));
    ASSERT_NO_FATAL_FAILURE(recordUntilPersonalDetails());
    EXPECT_EQ(routeNames(), (QStringList{QStringLiteral("EKycStepOne"), kVideoPage, kPersonalDetails}));
    EXPECT_EQ(page(), video);
    const auto uploads = livenessUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["uploads"][0]["fileName"], "liveness.mp4");

    // Back again: the same video page, which films again.
    ASSERT_EQ(backFromPersonalDetails(), video);
    EXPECT_EQ(routeNames(), (QStringList{QStringLiteral("EKycStepOne"), kVideoPage}));

    // No instruction page lies below: the close button puts one in the video page's place.
    click(need(QStringLiteral("close")));
    ASSERT_TRUE(waitForTop(kInstruction));
    EXPECT_EQ(routeNames(), (QStringList{QStringLiteral("EKycStepOne"), kInstruction}));
    ASSERT_TRUE(openVideoPage());
    EXPECT_EQ(routeNames(), (QStringList{QStringLiteral("EKycStepOne"), kInstruction, kVideoPage}));
}

// The personal details' back arrow uncovers the video page as a newly opened page shows: no message, a
// greyed record button that ignores a press, the countdown from the start, no failed upload counted. Only
// a verdict of this visit readies the button; of the last visit the page keeps only its camera.
TEST_F(LivenessRoundTrip, TheVideoPageTheBackArrowUncoversStartsAfresh) {
    HeldCameraService service({});
    startLivenessWith(service, &service.scene());
    ASSERT_FALSE(HasFatalFailure());
    EKycStepThreeLiveness* video = openVideoPage();
    ASSERT_TRUE(video);
    const std::vector<CameraDescription> cameras = test::await(service.availableCameras());
    click(need(QStringLiteral("switchCamera")));
    ASSERT_TRUE(waitForCamera());
    // One refused film first: the next visit no longer counts it.
    scriptLiveness(200, livenessEnvelope("FAIL", "Video quá tối"));
    show(kFace);
    ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
    record();
    ASSERT_TRUE(waitUntil([this] { return dialog(kRetryDialog) != nullptr; }, kFilmAnswered));
    EXPECT_EQ(video->failedAttempts(), 1);
    tapDialogButton(kRetryDialog, QStringLiteral("Thử lại"));
    ASSERT_TRUE(waitForCamera());
    ASSERT_NO_FATAL_FAILURE(recordUntilPersonalDetails());

    // The camera opens again, but no frame reaches the face check yet.
    service.holdFrames(true);
    const std::size_t eventsBefore = events.size();
    click(need(QStringLiteral("back")));
    ASSERT_TRUE(waitForTop(kVideoPage));
    ASSERT_EQ(page(), video);
    ASSERT_TRUE(waitUntil([&] {
        return video->isCameraInitialized() && !video->isSwitchingCamera() &&
               video->controller()->value().isStreamingImages;
    }));
    shot(QStringLiteral("step3_liveness_uncovered_before_its_first_verdict"));
    EXPECT_EQ(need<QLabel>(QStringLiteral("message"))->text().toStdString(), "") << "the last visit's message";
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kNotReady);
    auto* recordButton = need<ShutterButton>(QStringLiteral("record"));
    EXPECT_FALSE(recordButton->isUsable()) << "the last visit's verdict readies the button";
    EXPECT_EQ(need<QLabel>(QStringLiteral("countdown"))->text().toStdString(), "00:07");
    EXPECT_EQ(video->failedAttempts(), 0);
    EXPECT_EQ(video->selectedCameraIndex(), 0);
    EXPECT_EQ(video->controller()->description(), cameras[0]) << "the page keeps its camera";
    record();  // before any verdict of this visit

    service.holdFrames(false);
    ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
    EXPECT_TRUE(recordButton->isUsable());
    EXPECT_FALSE(video->isCountingDown()) << "the press before the verdict started a recording";
    record();
    ASSERT_TRUE(waitUntil([this] { return liveness().saptureButtonState() == Holder::kRecording; }));
    // The events of a page's first recording.
    QStringList since;
    for (std::size_t i = eventsBefore; i < events.size(); ++i) since << events[i].name;
    EXPECT_EQ(since.join(' ').toStdString(),
              "REGISTER_eKYC_INFORMATION_BACK REGISTER_eKYC_VIDEO_START reg_ekyc_liveness_start");
    ASSERT_TRUE(waitUntil([this] { return isPersonalDetailsOnTop(); }, kFilmAnswered));
}

// However often the customer goes from the video to the personal details and back, one video page and one
// instruction page stay, and only the video page's two face-check workers run; once the video page is
// closed, none, and the page's state machine is gone with it.
TEST_F(LivenessRoundTrip, RoundTripsKeepOneVideoPageAndLeavingItStopsItsWorkers) {
    startLiveness();
    EKycStepThreeLiveness* first = openVideoPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(faceCheckWorkers(), 2);
    for (int trip = 1; trip <= 5; ++trip) {
        SCOPED_TRACE(trip);
        ASSERT_NO_FATAL_FAILURE(recordUntilPersonalDetails());
        ASSERT_TRUE(backFromPersonalDetails());
        EXPECT_EQ(countOf(kVideoPage), 1) << routeNames().join(' ').toStdString();
        EXPECT_EQ(countOf(kInstruction), 1);
        EXPECT_FALSE(routeNames().contains(kPersonalDetails));
        EXPECT_EQ(page(), first);
        EXPECT_EQ(faceCheckWorkers(), 2);
    }
    EXPECT_EQ(livenessUploads().size(), 5u);

    QPointer<EKycStepThreeLiveness> video(first);
    QPointer<LivenessFlow> flow(&first->flow());
    click(need(QStringLiteral("close")));
    ASSERT_TRUE(waitForTop(kInstruction));
    EXPECT_EQ(countOf(kInstruction), 1);
    EXPECT_EQ(countOf(kVideoPage), 0);
    EXPECT_TRUE(waitUntil([] { return faceCheckWorkers() == 0; }));
    // The closed page goes once the event loop deletes what was left for it.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return video.isNull();
    }));
    EXPECT_TRUE(flow.isNull()) << "the state machine outlived its page";

    // The instruction page's "Bắt đầu" still opens a working video page.
    ASSERT_TRUE(openVideoPage());
    EXPECT_EQ(routeNames().mid(routeNames().size() - 2), (QStringList{kInstruction, kVideoPage}));
    EXPECT_EQ(faceCheckWorkers(), 2);
}

// Closing the video page while its video uploads leads back to the one instruction page; the answer that
// comes later opens nothing.
TEST_F(LivenessRoundTrip, ClosingDuringAnUploadLeavesOneInstructionPage) {
    startLiveness();
    ASSERT_TRUE(openVideoPage());
    scriptLiveness(200, livenessEnvelope("SUCCESS", ""), 1, 1500);
    show(kFace);
    ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
    record();
    ASSERT_TRUE(waitForState(Holder::kProcessing, QStringLiteral("Đang xử lý video")));
    click(need(QStringLiteral("close")));
    ASSERT_TRUE(waitForTop(kInstruction));
    EXPECT_EQ(countOf(kInstruction), 1) << routeNames().join(' ').toStdString();
    EXPECT_EQ(countOf(kVideoPage), 0);
    // The answer arrives for a page that is gone.
    ASSERT_TRUE(waitUntil([this] { return ApiHelper::requestsInFlight() == 0; }, std::chrono::seconds(10)));
    QApplication::processEvents();
    EXPECT_EQ(top()->objectName(), kInstruction);
    EXPECT_FALSE(routeNames().contains(kPersonalDetails));
}

// The camera switch never leaves the face check naming one camera while the other films, and never
// interrupts a recording. The two cameras' sensors stand at different angles, which the face check uses
// to turn the frames upright on Android.
TEST_F(LivenessRoundTrip, TheSwitchNeitherMisleadsTheFaceCheckNorInterruptsARecording) {
    Platform::setCurrent(PlatformKind::android);
    const ScopeExit restore([] { Platform::setCurrent(PlatformKind::other); });
    VirtualCameraOptions options;
    options.format = sdk::ImageFormatGroup::yuv420;
    options.cameras = {{QStringLiteral("virtual-back"), CameraLensDirection::back, 90},
                       {QStringLiteral("virtual-front"), CameraLensDirection::front, 270}};
    HeldCameraService service(options);
    const ScopeExit letGo([&] { service.openings.letGo(); });
    startLivenessWith(service);
    ASSERT_FALSE(HasFatalFailure());

    enum class Race { doubleTap, switchWhileOpening, switchWhileRecording, switchWhileUploading };
    struct Case {
        const char* name;
        Race race;
        int filming;  // position of the camera that must film at the end
    };
    const Case cases[] = {
        {"a double tap switches once", Race::doubleTap, 0},
        {"a switch while the first camera opens is ignored", Race::switchWhileOpening, 1},
        {"a switch while recording is ignored", Race::switchWhileRecording, 1},
        {"a switch while the film uploads is ignored", Race::switchWhileUploading, 1},
    };
    const std::vector<CameraDescription> cameras = options.cameras;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitForTop(kInstruction));
        if (c.race == Race::switchWhileOpening) service.openings.hold();
        click(need(QStringLiteral("start")));
        ASSERT_TRUE(waitForTop(kVideoPage));
        EKycStepThreeLiveness* shown = page();
        switch (c.race) {
            case Race::doubleTap:
                ASSERT_TRUE(waitForCamera());
                service.openings.hold();
                click(need(QStringLiteral("switchCamera")));
                ASSERT_TRUE(waitUntil([&] { return service.openings.waiting() == 1; }));
                click(need(QStringLiteral("switchCamera")));
                service.openings.letGo();
                break;
            case Race::switchWhileOpening:
                ASSERT_TRUE(waitUntil([&] { return service.openings.waiting() == 1; }));
                ASSERT_TRUE(shown->isSwitchingCamera());
                click(need(QStringLiteral("switchCamera")));
                service.openings.letGo();
                break;
            case Race::switchWhileRecording: {
                ASSERT_TRUE(waitForCamera());
                ASSERT_TRUE(waitUntil([&] { return shown->faceValidation()->isReady(); }));
                service.scene().show(int(kFace));
                ASSERT_TRUE(waitForFreshFrames(*shown));
                ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
                QWidget* switchButton = need(QStringLiteral("switchCamera"));
                EXPECT_TRUE(switchButton->isEnabled());
                record();
                ASSERT_TRUE(waitUntil([&] { return liveness().saptureButtonState() == Holder::kRecording; }));
                EXPECT_FALSE(switchButton->isEnabled()) << "shown disabled while recording";
                shot(QStringLiteral("step3_liveness_recording_switch_disabled"));
                click(switchButton);
                shown->switchCamera();  // also when it is asked for without the button
                ASSERT_TRUE(waitUntil([&] { return isPersonalDetailsOnTop(); }, kFilmAnswered))
                    << "state " << liveness().saptureButtonState();
                EXPECT_EQ(livenessUploads().size(), 1u) << "the film was uploaded";
                EXPECT_FALSE(dialog(kRetryDialog));
                // Back on the video page, which films again and takes the switch.
                ASSERT_TRUE(waitUntil([this] {
                    return context().read<EKycStepFourNotifier>().isFourPointOneLoaded() &&
                           !context().loadingOverlay().isShowing();
                }));
                click(need(QStringLiteral("back")));
                ASSERT_TRUE(waitForTop(kVideoPage));
                EXPECT_TRUE(need(QStringLiteral("switchCamera"))->isEnabled());
                break;
            }
            case Race::switchWhileUploading: {
                ASSERT_TRUE(waitForCamera());
                ASSERT_TRUE(waitUntil([&] { return shown->faceValidation()->isReady(); }));
                service.scene().show(int(kFace));
                ASSERT_TRUE(waitForFreshFrames(*shown));
                ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
                // The film's upload is held until the test answers it.
                HeldAnswerServer server;
                qputenv("EKYC_BASE_URL_DEV", server.base().toUtf8());
                const ScopeExit backEnd([] { qputenv("EKYC_BASE_URL_DEV", backend().httpBase().toUtf8()); });
                record();
                ASSERT_TRUE(waitUntil([&] { return server.held(kLivenessPath) == 1; }, kFilmAnswered));
                ASSERT_EQ(liveness().saptureButtonState(), Holder::kProcessing);
                QWidget* switchButton = need(QStringLiteral("switchCamera"));
                EXPECT_FALSE(switchButton->isEnabled()) << "shown disabled while the film uploads";
                shot(QStringLiteral("step3_liveness_uploading_switch_disabled"));
                click(switchButton);
                shown->switchCamera();  // also when it is asked for without the button
                EXPECT_EQ(shown->selectedCameraIndex(), 1);
                EXPECT_FALSE(shown->isSwitchingCamera()) << "another camera is opening";
                // Refused: the page starts over with the camera it had.
                ASSERT_TRUE(server.release(kLivenessPath, 200, livenessEnvelope("FAIL", "Video quá tối")));
                ASSERT_TRUE(waitUntil([&] { return dialog(kRetryDialog) != nullptr; }));
                tapDialogButton(kRetryDialog, QStringLiteral("Thử lại"));
                break;
            }
        }
        ASSERT_TRUE(waitForCamera());
        ASSERT_TRUE(waitForFreshFrames(*shown));
        EXPECT_EQ(shown->selectedCameraIndex(), c.filming);
        EXPECT_EQ(shown->controller()->description(), cameras[std::size_t(c.filming)]);
        // The face check describes the camera whose frames it receives.
        EXPECT_EQ(shown->sdkConfig().cameraDescription, shown->controller()->description());
        click(need(QStringLiteral("close")));
    }
}

}  // namespace ekyc::test
