// The liveness step on screen: the instruction page, the face check's verdicts on the drawn samples, a
// recording uploaded to the local back end (which checks that FFmpeg reads it), refusals and retries,
// the cameras a device may have, and leaving the page at any moment.
#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "LivenessFixture.h"
#include "app/StepRouter.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "helpers/ToastHelper.h"
#include "platform/virtual_camera/VideoFile.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_three/CaptureWidgets.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/fee_modal/FeeDetailModalNotifier.h"
#include "support/CameraScreenProbe.h"
#include "platform/Navigator.h"
#include "platform/Platform.h"
#include "utils/ScopeExit.h"

namespace ekyc::test {
namespace {

using Holder = EKycStepThreeLivenessNotifier;

const QString kRetryDialog = QStringLiteral("alert_dialog_liveness_retry");
const QString kNotice = QStringLiteral("alert_dialog_liveness");
const char* kNoticeText =
    "Quý khách đã thử quá số lần cho phép, quý khách vui lòng thử lại hoặc đến quầy giao dịch/chi nhánh gần nhất để "
    "đăng ký tài khoản.";

class Liveness : public LivenessFixture {
protected:
    // Every message and state the holder shows, in order.
    void watchHolder() {
        QObject::connect(&liveness(), &ChangeNotifier::changed, [this] {
            if (messages.isEmpty() || messages.back() != liveness().livenessMessage())
                messages << liveness().livenessMessage();
            if (states.empty() || states.back() != liveness().saptureButtonState())
                states.push_back(liveness().saptureButtonState());
        });
    }
    // The events of this step, in order.
    QStringList videoEvents() const {
        QStringList names;
        for (const QString& name : eventNames())
            if (name.startsWith(QLatin1String("REGISTER_eKYC_VIDEO")) || name == QLatin1String("reg_ekyc_liveness_start"))
                names << name;
        return names;
    }
    bool personalDetailsOnTop() const {
        return top() && top()->objectName().endsWith(screenName(StepScreen::stepFourPointOne));
    }
    // Films the face until the page is ready, then records; the answer is the back end's or scripted.
    void recordTheFace() {
        show(kFace);
        ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
        record();
        ASSERT_TRUE(waitUntil([this] { return liveness().saptureButtonState() == Holder::kRecording; }));
    }

    QStringList messages;
    std::vector<int> states;
};

QByteArray fromHex(const nlohmann::json& upload) {
    return QByteArray::fromHex(QByteArray::fromStdString(upload["contentHex"].get<std::string>()));
}

}  // namespace

TEST_F(Liveness, TheRootRegistersTheSevenStateHoldersInTheFlowsOrder) {
    startLiveness(0);
    const std::vector<std::type_index> expected = {
        typeid(EKycStepOneNotifier),   typeid(EKycOTPNotifier),        typeid(FeeDetailModalNotifier),
        typeid(EKycStepTwoNotifier),   typeid(EKycStepFourNotifier),   typeid(EKycStepThreeNotifier),
        typeid(EKycStepThreeLivenessNotifier)};
    EXPECT_EQ(context().providers().registrationOrder(), expected);
}

TEST_F(Liveness, AWalkFromTheInstructionThroughARecordingToThePersonalDetails) {
    startLiveness();
    shot(QStringLiteral("step3_liveness_instruction"));
    watchHolder();
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    // The second camera films, and the face check names it.
    EXPECT_EQ(shown->selectedCameraIndex(), 1);
    EXPECT_EQ(shown->controller()->description().name, QStringLiteral("virtual-front"));
    EXPECT_EQ(shown->sdkConfig().cameraDescription.name, QStringLiteral("virtual-front"));
    EXPECT_EQ(shown->sdkConfig().maskView.top, 173);
    EXPECT_EQ(shown->sdkConfig().maskView.height, 844 - 346);

    show(kNoFace);
    ASSERT_TRUE(waitForState(Holder::kNotReady, QStringLiteral("Vui lòng đưa khuôn mặt vào khung hình")));
    record();  // not ready: nothing happens
    EXPECT_FALSE(shown->isCountingDown());
    shot(QStringLiteral("step3_liveness_no_face"));

    show(kFace);
    ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage));
    shot(QStringLiteral("step3_liveness_ready"));
    record();
    ASSERT_TRUE(waitUntil([&] { return liveness().saptureButtonState() == Holder::kRecording; }));
    EXPECT_TRUE(shown->isCountingDown());
    EXPECT_EQ(videoEvents().join(' ').toStdString(), "REGISTER_eKYC_VIDEO_START reg_ekyc_liveness_start");
    // The guidance starts at the centre and, with a face looking straight, asks for a turn to the left.
    ASSERT_TRUE(waitUntil([&] { return messages.contains(QStringLiteral("Vui lòng quay mặt sang trái")); }));
    shot(QStringLiteral("step3_liveness_recording"));

    ASSERT_TRUE(waitUntil([&] { return personalDetailsOnTop(); }, std::chrono::seconds(15)));
    EXPECT_TRUE(messages.contains(QStringLiteral("Vui lòng để chính giữa khuôn mặt")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Đang xử lý video")));
    EXPECT_NE(std::find(states.begin(), states.end(), Holder::kProcessing), states.end());
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kReady);
    EXPECT_EQ(liveness().livenessMessage(), QStringLiteral("Thành công"));
    EXPECT_TRUE(waitUntil([&] { return videoEvents().contains(QStringLiteral("REGISTER_eKYC_VIDEO")); }));
    EXPECT_EQ(shown->controller(), nullptr) << "no camera under the personal details";

    // One upload: an MP4 the back end read, the frames of the recording; no copy left behind.
    const auto uploads = livenessUploads();
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0]["uploads"].size(), 1u);
    const auto& part = uploads[0]["uploads"][0];
    EXPECT_EQ(part["name"], "file");
    EXPECT_EQ(part["fileName"], "liveness.mp4");
    EXPECT_EQ(part["contentType"], "file/mp4");
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("received.mp4"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fromHex(part));
    file.close();
    VideoFileReader reader(copy);
    EXPECT_EQ(reader.size(), QSize(720, 1280));
    int frames = 0;
    while (reader.next()) ++frames;
    // Eight countdown ticks of filming; a loaded machine may drop frames but never gives a still.
    EXPECT_GE(frames, 3);
    EXPECT_TRUE(leftoverVideos().isEmpty());

    // The personal details' back action puts a new video page in its place: the covered page keeps no
    // camera; it takes one again once it is on top.
    QPointer<EKycStepThreeLiveness> first(shown);
    navigator().pushReplacement(createStepScreen(context(), {StepScreen::stepThreeLiveness, {}}));
    ASSERT_TRUE(waitForCamera());
    ASSERT_NE(page(), first.data());
    QTest::qWait(200);
    EXPECT_EQ(first->controller(), nullptr);
    navigator().pop();
    ASSERT_TRUE(waitForCamera());
    EXPECT_EQ(page(), first.data());
}

TEST_F(Liveness, EachSampleGivesItsMessageAndButtonState) {
    struct Case {
        FaceSample sample;
        int state;
        const char* message;
        const char* screenshot;
    };
    const Case cases[] = {
        {kFace, Holder::kReady, "Vui lòng ấn nút quay", nullptr},
        {kFarAway, Holder::kNotReady, "Vui lòng tiến sát mặt vào khung hình", "step3_liveness_far_away"},
        {kTwoFaces, Holder::kNotReady, "Xuất hiện nhiều khuôn mặt trong hình", "step3_liveness_two_faces"},
        {kMask, Holder::kNotReady, "Vui lòng bỏ khẩu trang", "step3_liveness_mask"},
        {kSunglasses, Holder::kNotReady, "Vui lòng bỏ kính", "step3_liveness_sunglasses"},
        {kCovered, Holder::kNotReady, "Khuôn mặt đang bị che", "step3_liveness_covered"},
        {kTurnedLeft, Holder::kReady, "Vui lòng ấn nút quay", nullptr},
        {kTurnedRight, Holder::kReady, "Vui lòng ấn nút quay", nullptr},
        {kNoFace, Holder::kNotReady, "Vui lòng đưa khuôn mặt vào khung hình", nullptr},
    };
    startLiveness();
    ASSERT_TRUE(openVideoPage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        show(c.sample);
        EXPECT_TRUE(waitForState(c.state, QString::fromUtf8(c.message)));
        if (c.screenshot) shot(QString::fromLatin1(c.screenshot));
    }
}

TEST_F(Liveness, RefusedVideosOpenTheRetryDialogAndTheThirdOneTheNoticeToo) {
    startLiveness();
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    struct Attempt {
        const char* message;  // sent by the back end
        const char* shown;    // in the dialog
    };
    const Attempt attempts[] = {
        {"Video quá tối, vui lòng thử lại", "Video quá tối, vui lòng thử lại"},
        {"", "Không nhận diện được khuôn mặt, vui lòng thử lại"},
        {"Khuôn mặt không khớp giấy tờ", "Khuôn mặt không khớp giấy tờ"},
        {"Khuôn mặt không khớp giấy tờ", "Khuôn mặt không khớp giấy tờ"},
    };
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n + 1);
        scriptLiveness(200, livenessEnvelope("FAIL", attempts[n].message), 1, n == 0 ? 800 : 0);
        recordTheFace();
        if (n == 0) {
            ASSERT_TRUE(waitForState(Holder::kProcessing, QStringLiteral("Đang xử lý video")));
            EXPECT_TRUE(need<ShutterButton>(QStringLiteral("record"))->isLoading());
            shot(QStringLiteral("step3_liveness_processing"));
        }
        ASSERT_TRUE(waitUntil([&] { return dialog(kRetryDialog) != nullptr; }, std::chrono::seconds(15)));
        EXPECT_EQ(shown->failedAttempts(), n + 1);
        EXPECT_TRUE(dialogText(kRetryDialog).contains(QString::fromUtf8(attempts[n].shown)));
        EXPECT_EQ(shown->controller(), nullptr) << "the camera goes before the dialog opens";
        EXPECT_TRUE(leftoverVideos().isEmpty());
        const QStringList names = routeNames();
        if (n == 2) {
            // The notice lies under the retry dialog.
            ASSERT_TRUE(names.contains(kNotice));
            EXPECT_EQ(names.indexOf(kNotice) + 1, names.indexOf(kRetryDialog));
            EXPECT_TRUE(dialogText(kNotice).contains(QString::fromUtf8(kNoticeText)));
        } else {
            EXPECT_FALSE(names.contains(kNotice));
        }
        if (n == 0) {
            EXPECT_EQ(videoEvents().join(' ').toStdString(), "REGISTER_eKYC_VIDEO_START reg_ekyc_liveness_start");
            shot(QStringLiteral("step3_liveness_retry_dialog"));
        } else {
            EXPECT_EQ(videoEvents().last().toStdString(), "REGISTER_eKYC_VIDEO_RETRY");
            EXPECT_EQ(videoEvents().count(QStringLiteral("REGISTER_eKYC_VIDEO_START")), 1);
        }
        if (n == 3) break;
        tapDialogButton(kRetryDialog, QStringLiteral("Thử lại"));
        ASSERT_TRUE(waitForState(Holder::kNotReady, QStringLiteral("Vui lòng đưa mặt vào khung hình")));
        ASSERT_TRUE(waitForCamera());
        if (n == 2) {
            // "Thử lại" closes only its own dialog: the notice stays over the reset page.
            EXPECT_EQ(routeNames().last(), kNotice);
            shot(QStringLiteral("step3_liveness_over_limit"));
            // A tap outside closes it.
            QWidget* barrier = window()->childAt(20, 20);
            ASSERT_TRUE(barrier);
            QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(window(), QPoint(20, 20)));
            ASSERT_TRUE(waitUntil([&] { return dialog(kNotice) == nullptr; }));
        }
    }
    // "Bỏ qua" closes the dialog and the page below it.
    tapDialogButton(kRetryDialog, QStringLiteral("Bỏ qua"));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeLivenessInstruction")));
    EXPECT_EQ(livenessUploads().size(), 4u);
}

TEST_F(Liveness, AnUploadWithoutAUsableAnswerCountsAsAFailedAttempt) {
    struct Case {
        int status;
        std::string body;
    };
    const Case cases[] = {{500, "Internal Server Error"}, {200, "[\"SUCCESS\"]"}, {200, R"({"status":7})"}};
    startLiveness();
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    int attempt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        scriptLiveness(c.status, c.body);
        recordTheFace();
        ASSERT_TRUE(waitUntil([&] { return dialog(kRetryDialog) != nullptr; }, std::chrono::seconds(15)));
        EXPECT_EQ(shown->failedAttempts(), ++attempt);
        EXPECT_TRUE(dialogText(kRetryDialog).contains(EKycStepThreeLiveness::kDefaultVideoError));
        EXPECT_TRUE(leftoverVideos().isEmpty());
        tapDialogButton(kRetryDialog, QStringLiteral("Thử lại"));
        if (attempt == 3) {
            tapDialogButton(kNotice, QStringLiteral("Đóng"));
        } else {
            ASSERT_TRUE(waitForCamera());
        }
    }
    // "Đóng" of the notice leads back to the module's first page.
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepOne")));
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("EKycStepOne")});
}

TEST_F(Liveness, ACameraListOfAnyLengthIsHandled) {
    // No camera: the page says so and its buttons do nothing.
    startLiveness(0);
    click(need(QStringLiteral("start")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeLiveness")));
    ASSERT_TRUE(waitForState(Holder::kNotReady, EKycStepThreeLiveness::kNoCamera));
    click(need(QStringLiteral("switchCamera")));
    click(need(QStringLiteral("record")));
    EXPECT_EQ(page()->controller(), nullptr);
    EXPECT_FALSE(page()->isCountingDown());
    shot(QStringLiteral("step3_liveness_no_camera"));
}

TEST_F(Liveness, OneCameraIsOpenedAndTheSwitchLeavesIt) {
    startLiveness(1);
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->selectedCameraIndex(), 0);
    CameraController* camera = shown->controller();
    click(need(QStringLiteral("switchCamera")));
    EXPECT_EQ(shown->selectedCameraIndex(), 0);
    EXPECT_EQ(shown->controller(), camera);
    EXPECT_TRUE(shown->isCameraInitialized());
}

TEST_F(Liveness, TheSwitchTogglesTheCameraAndTheFaceChecksCamera) {
    startLiveness();
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    click(need(QStringLiteral("switchCamera")));
    EXPECT_EQ(shown->selectedCameraIndex(), 0);
    // The face check follows the camera once that camera's frames reach it.
    ASSERT_TRUE(waitForCamera());
    ASSERT_TRUE(waitForFreshFrames(*shown));
    EXPECT_EQ(shown->controller()->description().name, QStringLiteral("virtual-back"));
    EXPECT_EQ(shown->sdkConfig().cameraDescription.name, QStringLiteral("virtual-back"));
    click(need(QStringLiteral("switchCamera")));
    ASSERT_TRUE(waitForCamera());
    ASSERT_TRUE(waitForFreshFrames(*shown));
    EXPECT_EQ(shown->controller()->description().name, QStringLiteral("virtual-front"));
    EXPECT_EQ(shown->sdkConfig().cameraDescription.name, QStringLiteral("virtual-front"));
}

TEST_F(Liveness, LeavingWhileRecordingStopsTheCheckTheCameraAndTheCountdown) {
    // In real time, so that the close surely comes while the countdown still runs.
    EKycStepThreeLiveness::setTimeDivisorForTesting(1);
    startLiveness();
    ASSERT_TRUE(openVideoPage());
    recordTheFace();
    QPointer<EKycStepThreeLiveness> shown(page());
    QPointer<CameraController> camera(shown->controller());
    click(need(QStringLiteral("close")));
    // Back to the instruction page that opened the video page; no second one.
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeLivenessInstruction")));
    EXPECT_EQ(routeNames().count(QStringLiteral("EKycStepThreeLivenessInstruction")), 1);
    EXPECT_FALSE(routeNames().contains(QStringLiteral("EKycStepThreeLiveness")));
    if (shown) {
        EXPECT_EQ(shown->faceValidation(), nullptr);
        EXPECT_EQ(shown->controller(), nullptr);
        EXPECT_FALSE(shown->isCountingDown());
    }
    if (camera) {
        EXPECT_TRUE(camera->isDisposed());
    }
    // Nothing is uploaded for the page that is gone, and its recording is thrown away.
    QTest::qWait(1500);
    EXPECT_TRUE(livenessUploads().empty());
    EXPECT_TRUE(leftoverVideos().isEmpty());
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kRecording) << "the holder keeps what the page left";
}

TEST_F(Liveness, AnAnswerForAPageThatIsGoneIsDropped) {
    startLiveness();
    ASSERT_TRUE(openVideoPage());
    scriptLiveness(200, livenessEnvelope("SUCCESS", ""), 1, 1500);
    recordTheFace();
    ASSERT_TRUE(waitForState(Holder::kProcessing, QStringLiteral("Đang xử lý video")));
    navigator().removeRoute(navigator().routeOf(page()));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeLivenessInstruction")));
    QTest::qWait(2500);
    EXPECT_EQ(top()->objectName(), QStringLiteral("EKycStepThreeLivenessInstruction")) << "no personal details";
    EXPECT_FALSE(eventNames().contains(QStringLiteral("REGISTER_eKYC_VIDEO")));
    EXPECT_TRUE(leftoverVideos().isEmpty());
}

TEST_F(Liveness, VerdictsMoveTheButtonAtMostOnceIn300MsAndTheMessageOnceInASecond) {
    startLiveness(0);  // no camera: only the verdicts given here reach the page
    click(need(QStringLiteral("start")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeLiveness")));
    ASSERT_TRUE(waitForState(Holder::kNotReady, EKycStepThreeLiveness::kNoCamera));
    EKycStepThreeLiveness* shown = page();
    QTest::qWait(150);  // past the windows opened by the reset
    shown->onFaceLivenessCallback(true, QStringLiteral("VALID"), QString());
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kReady);
    EXPECT_EQ(liveness().livenessMessage(), kReadyMessage);
    // Within the windows: dropped, not deferred.
    shown->onFaceLivenessCallback(false, QStringLiteral("MASK"), QString());
    QTest::qWait(150);
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kReady);
    EXPECT_EQ(liveness().livenessMessage(), kReadyMessage);
    // After the button's window (30 ms here) but inside the message's (100 ms here).
    shown->onFaceLivenessCallback(false, QStringLiteral("MASK"), QString());
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kNotReady);
    EXPECT_EQ(liveness().livenessMessage(), QStringLiteral("Vui lòng bỏ khẩu trang"));
    QTest::qWait(150);
    shown->onFaceLivenessCallback(false, QStringLiteral("SOMETHING_ELSE"), QString());
    EXPECT_EQ(liveness().livenessMessage(), QString());
    // Verdicts change nothing while recording or processing.
    for (int state : {Holder::kRecording, Holder::kProcessing}) {
        liveness().setSaptureButtonState(state);
        QTest::qWait(150);
        shown->onFaceLivenessCallback(true, QStringLiteral("VALID"), QString());
        EXPECT_EQ(liveness().saptureButtonState(), state);
    }
}

TEST_F(Liveness, TheHeadTurnMovesTheGuidanceWhileRecording) {
    startLiveness(0);
    click(need(QStringLiteral("start")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeLiveness")));
    ASSERT_TRUE(waitForState(Holder::kNotReady, EKycStepThreeLiveness::kNoCamera));
    EKycStepThreeLiveness* shown = page();
    // Not recording: nothing moves.
    shown->onFaceDetectionCallback({}, {}, true, QStringLiteral("VALID"), QString(), -60);
    EXPECT_EQ(shown->guidanceStep(), 0);

    liveness().setSaptureButtonState(Holder::kRecording);
    struct Step {
        bool isValid;
        double percent;
        int step;             // after the verdict
        const char* message;  // chosen by the step before it
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Step steps[] = {
        {true, -60, 2, ""},
        {true, 50, 1, "Vui lòng quay mặt sang phải"},
        {true, nan, 1, "Vui lòng quay mặt sang trái"},
        {false, 80, 1, "Vui lòng quay mặt sang trái"},
        {true, 60, 3, "Vui lòng quay mặt sang trái"},
        {true, -60, 3, "Vui lòng giữ nguyên khuôn mặt"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.percent);
        QTest::qWait(150);  // past the guidance window (100 ms here)
        shown->onFaceDetectionCallback({}, {}, s.isValid, QStringLiteral("VALID"), QString(), s.percent);
        EXPECT_EQ(shown->guidanceStep(), s.step);
        EXPECT_EQ(liveness().livenessMessage(), QString::fromUtf8(s.message));
    }
}

}  // namespace ekyc::test

namespace ekyc::test {

// On Android the detection worker turns each frame by the sensor angle of the camera the face check
// names, so it must name the camera that films, from the first opening and after every switch.
TEST_F(Liveness, TheFaceCheckNamesTheFilmingCameraOnAndroid) {
    Platform::setCurrent(PlatformKind::android);
    const ScopeExit restore([] { Platform::setCurrent(PlatformKind::other); });
    VirtualCameraOptions options;
    options.cameras = {{QStringLiteral("virtual-back"), CameraLensDirection::back, 90},
                       {QStringLiteral("virtual-front"), CameraLensDirection::front, 270}};
    VirtualCameraService service(std::make_shared<VirtualScene>(faceSamples()), options);
    startLivenessWith(service);
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    const int expectedAngles[] = {270, 90, 270};
    for (int angle : expectedAngles) {
        SCOPED_TRACE(angle);
        ASSERT_TRUE(waitForCamera());
        ASSERT_TRUE(waitForFreshFrames(*shown));
        const CameraDescription filming = shown->controller()->description();
        EXPECT_EQ(filming.sensorOrientation, angle);
        EXPECT_EQ(shown->sdkConfig().cameraDescription, filming);
        click(need(QStringLiteral("switchCamera")));
    }
}

// An answer other than 200 never passes the video, whatever its body says.
TEST_F(Liveness, ASuccessAnsweredWithAnotherStatusIsAFailedAttempt) {
    startLiveness();
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    scriptLiveness(500, livenessEnvelope("SUCCESS", ""));
    recordTheFace();
    ASSERT_TRUE(waitUntil([&] { return dialog(kRetryDialog) != nullptr; }, std::chrono::seconds(15)));
    EXPECT_EQ(shown->failedAttempts(), 1);
    EXPECT_TRUE(dialogText(kRetryDialog).contains(EKycStepThreeLiveness::kDefaultVideoError));
    EXPECT_FALSE(routeNames().contains(QStringLiteral("EKycStepFourPointOne")));
    EXPECT_FALSE(videoEvents().contains(QStringLiteral("REGISTER_eKYC_VIDEO")));
}

// However the retry dialog closes, the page is left alive: a tap outside or the back action starts over
// as "Thử lại" does; "Bỏ qua" leaves the page, also after the third failure with the notice under it.
TEST_F(Liveness, NoWayOfClosingTheRetryDialogLeavesADeadPage) {
    startLiveness();
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    auto fail = [&] {
        scriptLiveness(200, livenessEnvelope("FAIL", "Video quá tối"));
        recordTheFace();
        ASSERT_TRUE(waitUntil([&] { return dialog(kRetryDialog) != nullptr; }, std::chrono::seconds(15)));
        EXPECT_EQ(shown->controller(), nullptr);
    };
    auto expectAlive = [&] {
        ASSERT_TRUE(waitForState(Holder::kNotReady, EKycStepThreeLiveness::kPutYourFace));
        ASSERT_TRUE(waitForCamera());
        EXPECT_EQ(shown->countdown(), EKycStepThreeLiveness::kCountdownStart);
        EXPECT_FALSE(need<ShutterButton>(QStringLiteral("record"))->isLoading());
    };

    ASSERT_NO_FATAL_FAILURE(fail());
    QWidget* barrier = window()->childAt(20, 20);
    ASSERT_TRUE(barrier);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(window(), QPoint(20, 20)));
    ASSERT_TRUE(waitUntil([&] { return dialog(kRetryDialog) == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(expectAlive());
    shot(QStringLiteral("step3_liveness_after_tap_outside"));

    ASSERT_NO_FATAL_FAILURE(fail());
    app().window().navigator().handleBackAction();
    ASSERT_TRUE(waitUntil([&] { return dialog(kRetryDialog) == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(expectAlive());

    ASSERT_NO_FATAL_FAILURE(fail());
    ASSERT_TRUE(routeNames().contains(kNotice));
    tapDialogButton(kRetryDialog, QStringLiteral("Bỏ qua"));
    ASSERT_TRUE(waitUntil([&] { return !routeNames().contains(QStringLiteral("EKycStepThreeLiveness")); }));
    // The notice stays over the instruction page; its "Đóng" still leads to the first page.
    EXPECT_EQ(routeNames().last(), kNotice);
    EXPECT_EQ(routeNames().at(routeNames().size() - 2), QStringLiteral("EKycStepThreeLivenessInstruction"));
    tapDialogButton(kNotice, QStringLiteral("Đóng"));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepOne")));
}

}  // namespace ekyc::test
