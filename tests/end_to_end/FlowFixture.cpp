/*
 * Drives the registration module end to end through its own pages, with real mouse and key events.
 * makeApp puts virtual cameras over every sample file, and installHost records what the host's
 * channels receive into results and events. The walk helpers are called in flow order: each waits
 * for its page on top, acts on it, saves numbered pictures through page() and leaves the next page
 * on top. prepareLead instead calls the step services directly, so that a lead stops at a chosen
 * last step. SetUp speeds up the liveness timer five times and TearDown sets it back to 1.
 */
#include "FlowFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "apis/ApiHelper.h"
#include "apis/StepFourApi.h"
#include "apis/StepOneApi.h"
#include "apis/StepTwoApi.h"
#include "components/EKycEditText.h"
#include "helpers/app_data.h"
#include "platform/Assets.h"
#include "platform/NetworkImage.h"
#include "step_four/EKycContract.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_four/EKycStepFourPointTwo.h"
#include "step_four/components/checked_buttons/EKycCheckedButton.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/components/choose_address/EKycAddressFields.h"
#include "step_four/components/choose_address/EKycSearchableList.h"
#include "step_four/components/choose_branch/EKycChooseBranch.h"
#include "step_four/components/multiple_cards/EKycMultipleCards.h"
#include "step_three/EKycStepThreeCamera.h"
#include "step_three/EKycStepThreeLiveness.h"
#include "step_three/EKycStepThreeLivenessNotifier.h"
#include "step_three/EKycStepThreeNotifier.h"
#include "success/EKycSuccess.h"
#include "support/CameraScreenProbe.h"
#include "support/SearchableListProbe.h"

namespace ekyc::test {
namespace {

// Partner code sent with both step-one calls in prepareLead.
const QString kPartner = QStringLiteral("KORVEL_PARTNER");

// Every sample the virtual cameras can film, in folder order.
QStringList samples() {
    // Folders and files are each sorted by name, so a sample keeps the same index in the scene on
    // every run; holdUp relies on that index.
    QStringList files;
    const QDir root(Assets::path(QStringLiteral("samples")));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(folder));
        for (const QString& name : dir.entryList({"*.png", "*.jpg", "*.mp4"}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

}  // namespace

// host_ owns the channels, and the connections capture this, so results and events collect in
// arrival order for the life of the fixture.
void FlowFixture::installHost(BinaryMessenger& host) {
    host_ = std::make_unique<HostChannels>(host, HostChannels::Settings{configAnswer, QStringLiteral("true")});
    QObject::connect(host_.get(), &HostChannels::finished, [this](const QString& result) { results.push_back(result); });
    QObject::connect(host_.get(), &HostChannels::eventReceived,
                     [this](const QString& name, const QString& text) { events.push_back({name, text}); });
}

// scene_ is shared with the camera service, so scene_->show() in holdUp changes what every virtual
// camera films.
std::unique_ptr<EKycApp> FlowFixture::makeApp() {
    scene_ = std::make_shared<VirtualScene>(samples());
    cameras_ = std::make_unique<VirtualCameraService>(scene_);
    return await(ekycMain(*cameras_));
}

// Set before the base SetUp and reset to 1 only after the base TearDown, so the divisor covers the
// fixture's whole life.
void FlowFixture::SetUp() {
    // The liveness video runs its eight seconds five times faster.
    EKycStepThreeLiveness::setTimeDivisorForTesting(5);
    RegistrationFixture::SetUp();
}

// Teardown starts only once step three and step four have no load or OTP registration still
// waiting for an answer.
void FlowFixture::TearDown() {
    waitUntil([this] {
        const auto& four = holder<EKycStepFourNotifier>();
        return !holder<EKycStepThreeNotifier>().isLoading() && !four.isLoading() && !four.isRegisterOTPLoading();
    });
    RegistrationFixture::TearDown();
    EKycStepThreeLiveness::setTimeDivisorForTesting(1);
}

// Matches on the file name alone; the loop does not stop at the first hit, so if two folders hold
// the same name, the later one in folder order wins.
void FlowFixture::holdUp(const QString& name) {
    const QStringList& sources = scene_->sources();
    int index = -1;
    for (int i = 0; i < sources.size(); ++i)
        if (QFileInfo(sources[i]).fileName() == name) index = i;
    ASSERT_GE(index, 0) << "no sample " << name.toStdString();
    scene_->show(index);
    // After the switch, a camera page on top must deliver new frames, so the next shutter or
    // record press sees the new sample and not the previous one.
    if (auto* liveness = qobject_cast<EKycStepThreeLiveness*>(top())) {
        ASSERT_TRUE(waitForFreshFrames(*liveness));
    } else if (auto* screen = qobject_cast<EKycStepThreeCameraScreen*>(top())) {
        ASSERT_TRUE(waitForFreshFrames(*screen));
    }
}

// processEvents lets pending paints land before the picture. pageNumber_ is incremented first and
// padded to two digits, so with walkName "flow" the third call page("otp") saves "flow_03_otp".
void FlowFixture::page(const QString& name) {
    QApplication::processEvents();
    shot(QStringLiteral("%1_%2_%3").arg(walkName).arg(++pageNumber_, 2, 10, QLatin1Char('0')).arg(name));
}

void FlowFixture::walkRegistration(const QString& phone, const QString& pid) {
    // If the page has a logo, the wait ends on success or failure alike, so the first picture
    // never shows it half loaded.
    if (auto* logo = top()->findChild<NetworkImage*>("logo"))
        waitUntil([logo] { return logo->isLoaded() || logo->hasFailed(); });
    page("step_one");
    typeInto(need("phoneField"), phone);
    typeInto(need("idField"), pid);
    page("step_one_filled");
    click(need("submit"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
    page("otp");
    // Returns without waiting for the next page; the following walk waits for its own page.
    confirmOtp(QString::fromLatin1(kTestOtp));
}

void FlowFixture::walkAccountNumber() {
    ASSERT_TRUE(waitForTop("EKycStepTwo"));
    page("account_number");
    click(need("search"));  // "Tiếp tục": the phone number becomes the account number
    ASSERT_TRUE(waitForTop("EKycStepThree"));
}

// Waits until the camera page shows a live picture before any sample is held up, so the sample
// reaches a running camera.
void FlowFixture::shootFor(const QString& screen) {
    ASSERT_TRUE(waitForTop(screen));
    auto* camera = qobject_cast<EKycStepThreeCameraScreen*>(top());
    ASSERT_TRUE(camera);
    ASSERT_TRUE(waitUntil([&] { return showsLivePicture(*camera); }));
}

void FlowFixture::walkDocument() {
    page("document_introduction");
    tap(need("start"));
    // Front first, then back. The review page's route is the camera route plus "Review", for
    // example "EKycStepThreeFrontCameraReview".
    const struct {
        QString screen, sample, page;
    } sides[] = {{"EKycStepThreeFrontCamera", "1-front.png", "document_front"},
                 {"EKycStepThreeBackCamera", "2-back.png", "document_back"}};
    for (const auto& side : sides) {
        shootFor(side.screen);
        holdUp(side.sample);
        page(side.page);
        click(need("shutter"));
        ASSERT_TRUE(waitForTop(side.screen + "Review"));
        // The review picture is taken only after step three stops loading, so it shows the
        // finished result and not a spinner.
        ASSERT_TRUE(waitUntil([&] { return !holder<EKycStepThreeNotifier>().isLoading(); }));
        page(side.page + "_review");
        tap(need("continue"));
    }
}

void FlowFixture::walkLiveness() {
    ASSERT_TRUE(waitForTop("EKycStepThreeLivenessInstruction"));
    page("liveness_instruction");
    tap(need("start"));
    ASSERT_TRUE(waitForTop("EKycStepThreeLiveness"));
    auto* video = qobject_cast<EKycStepThreeLiveness*>(top());
    ASSERT_TRUE(video);
    // The face is held up only once the camera is running, is not switching, has produced at least
    // one frame and its face check is ready; before that, the button would never reach kReady.
    ASSERT_TRUE(waitUntil([&] {
        return video->isCameraInitialized() && !video->isSwitchingCamera() && video->framesSeen() > 0 &&
               video->faceValidation() && video->faceValidation()->isReady();
    }));
    holdUp("01-face.png");
    const auto& button = holder<EKycStepThreeLivenessNotifier>();
    ASSERT_TRUE(waitUntil([&] { return button.saptureButtonState() == EKycStepThreeLivenessNotifier::kReady; }));
    page("liveness_ready");
    tap(need("record"));
    ASSERT_TRUE(waitUntil([&] { return video->isCountingDown(); }));
    // Waiting until the countdown has dropped below its start means the recording picture shows a
    // running countdown.
    ASSERT_TRUE(waitUntil([&] { return video->countdown() < EKycStepThreeLiveness::kCountdownStart; }));
    page("liveness_recording");
    // Either end is accepted: the upload can finish and open step 4.1 before a poll ever sees the
    // processing state.
    ASSERT_TRUE(waitUntil([&] { return button.saptureButtonState() == EKycStepThreeLivenessNotifier::kProcessing ||
                                       routeNames().last() == "EKycStepFourPointOne"; }));
}

void FlowFixture::walkPersonalDetails() {
    ASSERT_TRUE(waitForTop("EKycStepFourPointOne"));
    auto& four = holder<EKycStepFourNotifier>();
    ASSERT_TRUE(waitUntil([&] { return four.isFourPointOneLoaded() && !four.isFourPointOneLoading(); }));
    page("personal_details");
    // The first gender button and the second usPerson button, picked by index.
    tap(need<EKycCheckedButtons>("gender")->buttons().at(0));
    tap(need<EKycCheckedButtons>("usPerson")->buttons().at(1));
    page("personal_details_filled");
    tap(need("submit"));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
}

void FlowFixture::walkServices() {
    auto& four = holder<EKycStepFourNotifier>();
    // The walk starts only once step 4.2 has loaded and the card list is not empty, because the
    // card question below needs that list.
    ASSERT_TRUE(waitUntil([&] { return four.isFourPointTwoLoaded() && !four.listCards().empty() && !four.isFourPointTwoLoading(); }));
    auto* services = qobject_cast<EKycStepFourPointTwo*>(top());
    ASSERT_TRUE(services);
    page("services");
    enter(need<EKycEditText>("email")->input(), QStringLiteral("an.nguyen@korvel.vn"));
    tap(need<EKycCheckedButtons>("cardQuestion")->buttons().at(0));
    // The card rows are tapped only when the multiple-card block exists and is visible.
    if (services->multipleCards() && services->multipleCards()->isVisible())
        tap(services->multipleCards()->rows().at(0));
    tap(need<EKycCheckedButtons>("virtualCardChoice")->buttons().at(0));
    enter(need<EKycEditText>("securityAnswer")->input(), QStringLiteral("Trường Kim Đồng"));
    tap(need<EKycCheckedButtons>("deliveryChoice")->buttons().at(1));
    EKycChooseBranch* branch = services->branchChooser();
    // The province is chosen first, then the branch. Each box opens a searchable list on top, and
    // the loop waits to return to the same services page before the next box.
    for (auto [box, name] : {std::pair<QWidget*, QString>{branch->provinceBox(), QStringLiteral("Thành phố Đà Nẵng")},
                             {branch->branchBox(), QStringLiteral("Korvel Bank - Chi nhánh Đà Nẵng")}}) {
        tap(box);
        auto* list = qobject_cast<EKycSearchableList*>(top());
        ASSERT_TRUE(list);
        // Only the second list, the branch list, gets a picture.
        if (name.startsWith("Korvel")) page("branch_list");
        ASSERT_NO_FATAL_FAILURE(tapEntry(list, name));
        ASSERT_TRUE(waitUntil([&] { return top() == services; }));
    }
    // Focus is cleared so that no field still holds focus when the filled picture is taken.
    if (auto* focused = QApplication::focusWidget()) focused->clearFocus();
    page("services_filled");
    tap(need("submit"));
    ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
}

void FlowFixture::walkConfirmationAndContract() {
    page("confirmation");
    auto* declaration = need<QLabel>("declaration3");
    // Clicks at the spot of the "contract" link inside the label, as a user would, rather than
    // opening the contract directly.
    click(declaration, linkPoint(declaration, "contract"));
    ASSERT_TRUE(waitForTop("EKycContract"));
    auto* contract = qobject_cast<EKycContract*>(top());
    QSignalSpy loaded(contract, &EKycContract::pageLoaded);
    // Either a page load the spy has already counted, or one that arrives within 30 seconds, is
    // accepted.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(30'000));
    EXPECT_FALSE(contract->loadFailed());
    QTest::qWait(300);  // the web page paints
    page("contract");
    // Agreeing returns to the confirmation page, and confirming there opens the final OTP page.
    click(need("agree"));
    ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
    click(need("confirm"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
}

void FlowFixture::walkFinalOtp() {
    page("final_otp");
    confirmOtp(QString::fromLatin1(kTestOtp));
    // The test OTP on the final page must lead to the success page.
    ASSERT_TRUE(waitForTop("EKycSuccess"));
}

// Each call uses a new phone and ID. The JWT from the step-one confirmation is stored for the step
// calls below, and at the end the stored value is cleared and the back end is reset.
void FlowFixture::prepareLead(const QString& lastStep, bool specialNumber, QString& phone, QString& pid) {
    phone = uniquePhone();
    pid = uniquePid();
    const StepOneResponseModel registered = await(StepOneApi().stepOneSubmit(phone, pid, kPartner));
    ASSERT_EQ(registered.status, "SUCCESS");
    const auto confirmed =
        await(StepOneApi().stepOneConfirmOtp(phone, pid, registered.data.sessionToConfirmed, kTestOtp, kPartner));
    ASSERT_FALSE(confirmed.data.jwt.isEmpty());
    AppData::instance().setValue(QStringLiteral("JWT"), confirmed.data.jwt);
    // reached(step) is true when lastStep comes at or after step in this list. For example, "3-2"
    // gives upTo 4, so steps "2", "3-0", "3-1" and "3-2" run, but "3-3" (index 5) and the later
    // steps do not.
    const QStringList steps = {"1", "2", "3-0", "3-1", "3-2", "3-3", "4-1", "4-2"};
    // An unknown lastStep gives -1 and fails the assertion below.
    const int upTo = int(steps.indexOf(lastStep));
    ASSERT_GE(upTo, 0);
    auto reached = [&](const char* step) { return upTo >= int(steps.indexOf(QString::fromLatin1(step))); };

    if (reached("2")) {
        QString account = phone;
        if (specialNumber) {
            // When specialNumber is set, the first vip4 account found replaces the phone number.
            // The second argument to selectSpecialAccount is the inverse of specialNumber.
            const auto found = await(StepTwoApi().searchSpecialAccount({"3-6", "6868", false}));
            ASSERT_FALSE(found.data.vip4.empty());
            account = found.data.vip4.front().account;
        }
        ASSERT_EQ(await(StepTwoApi().selectSpecialAccount(account, !specialNumber)).status, "SUCCESS");
    }
    // The solid 320x200 JPEG serves as both the front and the back picture; the temporary folder
    // is removed when dir goes out of scope at the end.
    QTemporaryDir dir;
    const QString card = dir.filePath("card.jpg");
    QImage picture(QSize(320, 200), QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    ASSERT_TRUE(picture.save(card, "JPEG"));
    if (reached("3-0")) {
        ASSERT_EQ(await(ApiHelper().upload("user-api/lead-auth/private/api/pid/front", card, "front")).statusCode, 200);
    }
    if (reached("3-1")) {
        ASSERT_EQ(await(ApiHelper().upload("user-api/lead-auth/private/api/pid/back", card, "back")).statusCode, 200);
    }
    if (reached("3-2")) {
        // A video the back end refuses leaves the lead at "3-2".
        const QString notVideo = dir.filePath("liveness.mp4");
        QFile file(notVideo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a video");
        file.close();
        // The answer is not checked, because the refusal is the point.
        await(ApiHelper().uploadVideo(notVideo));
    }
    if (reached("3-3")) {
        // A few frames of the virtual camera, recorded as the liveness page records them.
        auto camera = cameras_->createController(cameras_->options().cameras.back(), ResolutionPreset::medium, false);
        await(camera->initialize());
        await(camera->prepareForVideoRecording());
        await(camera->startVideoRecording());
        QTest::qWait(600);
        const QString video = await(camera->stopVideoRecording());
        await(camera->dispose());
        const ApiResponse answer = await(ApiHelper().uploadVideo(video));
        ASSERT_EQ(answer.statusCode, 200);
        QFile::remove(video);
    }
    auto& four = holder<EKycStepFourNotifier>();
    if (reached("4-1")) {
        // Goes through the notifier, which opens page 4.2; popping it leaves the navigator as it
        // was before.
        await(four.loadLeadInfo41());
        four.fourPointOneRequestModel().gender = QStringLiteral("0");
        await(four.submitFourPointOne(context()));
        ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
        navigator().pop();
    }
    if (reached("4-2")) {
        await(four.loadLeadInfo42());
        // The request comes from the notifier's own builder and is sent directly to the service,
        // without going through any page.
        const FourPointTwoRequestModel request = four.fourPointTwoRequestToSend();
        const BaseResponseModel submitted = await(StepFourApi().submitFourPointTwo(request));
        ASSERT_EQ(submitted.status, "SUCCESS") << submitted.message.toStdString();
    }
    AppData::instance().setValue(QStringLiteral("JWT"), QString());
    backend().reset();
}

}  // namespace ekyc::test
