// The uploads of the accepted crops: the back end's refusal, answers it could not give or gave with
// another status than 200, a shutter pressed while an upload runs, answers that arrive after their
// screen is gone or after a later upload started, and a review that opens where none is expected.
#include <QDir>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include "CaptureFixture.h"
#include "HeldAnswerServer.h"
#include "apis/ApiHelper.h"
#include "platform/Navigator.h"
#include "platform/TemporaryDirectory.h"
#include "step_three/CaptureWidgets.h"

namespace ekyc::test {
namespace {

class Upload : public CaptureFixture {
protected:
    void script(const std::string& path, int status, const std::string& body, int delayMs = 0) {
        backend().scriptAnswer({{"path", "/" + path}, {"status", status}, {"body", body}, {"delayMs", delayMs}});
    }
    void shootFront() {
        ASSERT_NO_FATAL_FAILURE(holdUp(kFront));
        shoot();
    }
};

std::string envelope(const char* status, const char* message, const std::string& data = "{}") {
    return std::string(R"({"status":")") + status + R"(","code":"KYC-01","message":")" + message + R"(","data":)" +
           data + "}";
}

}  // namespace

TEST_F(Upload, ARefusalShowsTheServersMessageAndTheShutterWorksAgain) {
    start();
    ASSERT_TRUE(openFrontCapture());
    script(kFrontPath, 200, envelope("FAIL", "Ảnh bị mờ, vui lòng chụp lại"));
    shootFront();
    ASSERT_TRUE(waitForUpload());
    EXPECT_EQ(topName(), "EKycStepThreeFrontCamera");
    EXPECT_EQ(bannerText(), QStringLiteral("Ảnh bị mờ, vui lòng chụp lại"));
    EXPECT_FALSE(holder().isCapturedFrontImage());
    EXPECT_FALSE(shutterSpins());
    shot(QStringLiteral("step3_front_refused_by_back_end"));

    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    EXPECT_EQ(requestsTo(kFrontPath).size(), 2u);
    EXPECT_FALSE(holder().isCaptureFrontCameraError());
}

// Only a 200 answer opens a review; any other status is a refusal with the server's own message when
// its body carries one, else with the generic one, on both sides.
TEST_F(Upload, AnAnswerOtherThan200OrUnreadableIsARefusal) {
    const std::string generic = ApiHelper::kGenericError;
    const std::string front = R"({"name":"NGUYỄN VĂN MẪU","pid":"079090001234","dob":"01/01/1990"})";
    const std::string back = R"({"issueDate":"15/08/2021","issueLoc":"Hà Nội","type":"chip_back"})";
    struct Case {
        int status;
        std::string frontBody, backBody;
        std::string shown;
    };
    const Case cases[] = {
        {500, envelope("FAIL", "Internal error"), envelope("FAIL", "Internal error"), "Internal error"},
        {500, envelope("SUCCESS", "", front), envelope("SUCCESS", "", back), generic},
        {404, envelope("SUCCESS", "Không tìm thấy hồ sơ", front), envelope("SUCCESS", "Không tìm thấy hồ sơ", back),
         "Không tìm thấy hồ sơ"},
        {503, "Service Unavailable", "Service Unavailable", generic},
        {200, "not json", "not json", generic},
        {200, "[1,2]", "[1,2]", generic},
        {200, R"({"status":"SUCCESS","data":{"name":42}})", R"({"status":"SUCCESS","data":{"type":42}})", generic},
    };
    start();
    ASSERT_NO_FATAL_FAILURE(reachBackCapture());
    // The back side first, then the front one after going back through the front review.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.backBody);
        script(kBackPath, c.status, c.backBody);
        ASSERT_NO_FATAL_FAILURE(holdUp(kBack));
        ASSERT_NO_FATAL_FAILURE(shoot());
        ASSERT_TRUE(waitForUpload());
        EXPECT_EQ(topName(), "EKycStepThreeBackCamera") << "no review";
        EXPECT_EQ(bannerText(), QString::fromStdString(c.shown));
        EXPECT_FALSE(shutterSpins());
        EXPECT_FALSE(holder().isCapturedBackImage());
    }
    click(need(QStringLiteral("back")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    click(need(QStringLiteral("retake")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    ASSERT_TRUE(waitForLivePicture());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.frontBody);
        script(kFrontPath, c.status, c.frontBody);
        ASSERT_NO_FATAL_FAILURE(shootFront());
        ASSERT_TRUE(waitForUpload());
        EXPECT_EQ(topName(), "EKycStepThreeFrontCamera") << "no review";
        EXPECT_EQ(bannerText(), QString::fromStdString(c.shown));
        EXPECT_FALSE(shutterSpins());
        EXPECT_FALSE(holder().isCapturedFrontImage());
    }
    EXPECT_EQ(routeNames().count("EKycStepThreeFrontCameraReview"), 0);
    EXPECT_TRUE(QDir(TemporaryDirectory::path()).entryList({"*.jpg"}).isEmpty()) << "photos go whatever the answer";
}

TEST_F(Upload, WhileAnUploadRunsTheCropShowsAndTheShutterIsIgnored) {
    start();
    ASSERT_TRUE(openFrontCapture());
    script(kFrontPath, 200, envelope("SUCCESS", "", R"({"name":"NGUYỄN VĂN MẪU","pid":"079090001234","dob":"01/01/1990"})"),
           1500);
    shootFront();
    ASSERT_TRUE(waitUntil([&] { return holder().isLoading(); }));
    EXPECT_TRUE(shutterSpins());
    EXPECT_TRUE(windowShowsCrop());
    shot(QStringLiteral("step3_front_uploading"));
    shoot();
    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    ASSERT_TRUE(waitForUpload());
    QTest::qWait(200);
    EXPECT_EQ(requestsTo(kFrontPath).size(), 1u);
    EXPECT_EQ(routeNames().count("EKycStepThreeFrontCameraReview"), 1);
    EXPECT_EQ(eventNames().count(QStringLiteral("reg_ekyc_gttt_start")), 1);
}

TEST_F(Upload, AnAnswerAfterTheScreenIsGoneIsDropped) {
    start();
    ASSERT_TRUE(openFrontCapture());
    script(kFrontPath, 200, envelope("FAIL", "Ảnh bị mờ"), 800);
    shootFront();
    ASSERT_TRUE(waitUntil([&] { return holder().isLoading(); }));
    click(need(QStringLiteral("back")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThree")));
    EXPECT_FALSE(holder().isLoading()) << "the back arrow ends the busy state";
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kFrontPath).size() == 1; }));
    QTest::qWait(1200);
    EXPECT_EQ(topName(), "EKycStepThree");
    EXPECT_FALSE(holder().isCaptureFrontCameraError()) << "the refusal of a gone screen is not shown";
    EXPECT_FALSE(holder().isLoading());
    EXPECT_TRUE(QDir(TemporaryDirectory::path()).entryList({"*.jpg"}).isEmpty());
}

TEST_F(Upload, TheStatusIsReadInAnyCaseOnBothSides) {
    start();
    ASSERT_TRUE(openFrontCapture());
    script(kFrontPath, 200, envelope("fail", "Mặt trước không đọc được"));
    shootFront();
    ASSERT_TRUE(waitForUpload());
    EXPECT_EQ(bannerText(), QStringLiteral("Mặt trước không đọc được"));
    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    ASSERT_NO_FATAL_FAILURE(continueToBackCapture());
    script(kBackPath, 200, envelope("fail", "Mặt sau không đọc được", R"({"issueDate":"15/08/2021","issueLoc":"Hà Nội","type":"chip_back"})"));
    holdUp(kBack);
    shoot();
    ASSERT_TRUE(waitForUpload());
    EXPECT_EQ(topName(), "EKycStepThreeBackCamera");
    EXPECT_EQ(bannerText(), QStringLiteral("Mặt sau không đọc được"));
    shoot();
    EXPECT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCameraReview")));
}

// A review that opens where a test expects a capture screen fails that test with the page's name, and
// the test goes on to its end.
TEST_F(Upload, AnUnexpectedReviewIsReportedAsAFailureNamingIt) {
    start();
    ASSERT_TRUE(openFrontCapture());
    shootFront();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    ASSERT_TRUE(waitForUpload());
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"shutter", [&] { EXPECT_FALSE(shutterSpins()); }},
        {"window", [&] { EXPECT_FALSE(windowShowsCrop()); }},
        {"banner text", [&] { EXPECT_EQ(bannerText(), QString()); }},
        {"banner", [&] { EXPECT_FALSE(bannerShown()); }},
        {"shoot", [&] { shoot(); }},
        {"hold up", [&] { holdUp(kBack); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        testing::TestPartResultArray failures;
        {
            const testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            step();
        }
        ASSERT_GE(failures.size(), 1);
        EXPECT_THAT(failures.GetTestPartResult(0).message(),
                    testing::HasSubstr("expected a capture screen on top, found EKycStepThreeFrontCameraReview"));
    }
    EXPECT_EQ(requestsTo(kFrontPath).size(), 1u) << "the shutter of the covered screen was not pressed";
}

// Back out of a running upload, come back and shoot again: the first answer, released while the
// second upload runs, changes nothing, whichever side it was for. The busy state and the crop stay with
// the running upload until its own answer; one review opens, and only the page on top holds a camera.
class StaleAnswer : public Upload {
protected:
    // Once the front upload of the front capture screen on top is held at `server` (its
    // `frontRequests`th front request), releases the oldest held answer of `stalePath` and checks that
    // the running upload carries on as if it had not come.
    void expectTheRunningFrontUploadUntouched(HeldAnswerServer& server, const std::string& stalePath,
                                              const std::string& staleAnswer, int frontRequests) {
        ASSERT_TRUE(waitUntil([&] { return server.received(kFrontPath) == frontRequests; }));
        EKycStepThreeCameraScreen* running = expectCaptureScreen();
        ASSERT_TRUE(running);
        ASSERT_TRUE(server.release(stalePath, 200, staleAnswer));
        ASSERT_TRUE(waitUntil([&] { return ApiHelper::requestsInFlight() == 1; })) << "the stale answer is taken in";

        EXPECT_EQ(top(), running);
        EXPECT_TRUE(holder().isLoading()) << "the stale answer leaves the busy state";
        EXPECT_TRUE(shutterSpins());
        EXPECT_TRUE(holder().isCapturedFrontImage()) << "and the crop";
        EXPECT_TRUE(windowShowsCrop());
        EXPECT_FALSE(holder().isCaptureFrontCameraError()) << "its refusal is not shown";
        EXPECT_FALSE(holder().isCaptureBackCameraError());
        EXPECT_EQ(routeNames().count("EKycStepThreeBackCameraReview"), 0) << "its review does not open";
        shoot();  // ignored while the running upload lasts

        ASSERT_TRUE(server.release(kFrontPath, 200, envelope("SUCCESS", "", kFrontData)));
        ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
        ASSERT_TRUE(waitForUpload());
        EXPECT_TRUE(waitUntil([] { return ApiHelper::requestsInFlight() == 0; })) << "no second upload runs";
        EXPECT_EQ(server.received(kFrontPath), frontRequests) << "the shutter waits for the running upload";
        EXPECT_EQ(routeNames().count("EKycStepThreeFrontCameraReview"), 1);

        click(need(QStringLiteral("retake")));
        ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
        ASSERT_TRUE(waitForLivePicture());
        EXPECT_EQ(routeNames().count("EKycStepThreeFrontCameraReview"), 0);
        for (Route* route : app().window().navigator().routes()) {
            auto* screen = qobject_cast<EKycStepThreeCameraScreen*>(route->content());
            if (screen && screen != top()) {
                EXPECT_EQ(screen->controller(), nullptr) << "a covered screen holds no camera";
            }
        }
    }
    static inline const std::string kFrontData =
        R"({"name":"NGUYỄN VĂN MẪU","pid":"079090001234","dob":"01/01/1990"})";
};

TEST_F(StaleAnswer, AnEarlierFrontUploadsRefusalLeavesTheRunningFrontUploadAlone) {
    start();
    HeldAnswerServer server;
    qputenv("EKYC_BASE_URL_DEV", server.base().toUtf8());
    ASSERT_TRUE(openFrontCapture());
    shootFront();
    ASSERT_TRUE(waitUntil([&] { return server.held(kFrontPath) == 1; }));
    click(need(QStringLiteral("back")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThree")));
    ASSERT_TRUE(openFrontCapture());
    shootFront();
    expectTheRunningFrontUploadUntouched(server, kFrontPath, envelope("FAIL", "Ảnh bị mờ"), 2);
}

// Back upload, back arrow to the front review, retake, front upload: the back side's answer is stale.
TEST_F(StaleAnswer, ABackAnswerFromBeforeTheRetakeLeavesTheRunningFrontUploadAlone) {
    start();
    ASSERT_NO_FATAL_FAILURE(reachBackCapture());
    HeldAnswerServer server;
    qputenv("EKYC_BASE_URL_DEV", server.base().toUtf8());
    holdUp(kBack);
    shoot();
    ASSERT_TRUE(waitUntil([&] { return server.held(kBackPath) == 1; }));
    click(need(QStringLiteral("back")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    click(need(QStringLiteral("retake")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    ASSERT_TRUE(waitForLivePicture());
    shootFront();
    const std::string backData = R"({"issueDate":"15/08/2021","issueLoc":"Hà Nội","type":"chip_back"})";
    expectTheRunningFrontUploadUntouched(server, kBackPath, envelope("SUCCESS", "", backData), 1);
    EXPECT_FALSE(holder().isCapturedBackImage());
}

}  // namespace ekyc::test
