// The uploads of the accepted crops: the back end's refusal, answers it could not give, a shutter
// pressed while an upload runs, and an answer that arrives after its screen is gone.
#include <QDir>

#include "CaptureFixture.h"
#include "apis/ApiHelper.h"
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
        holdUp(kFront);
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
    EXPECT_EQ(top()->objectName(), "EKycStepThreeFrontCamera");
    EXPECT_EQ(bannerText(), QStringLiteral("Ảnh bị mờ, vui lòng chụp lại"));
    EXPECT_FALSE(holder().isCapturedFrontImage());
    EXPECT_FALSE(need<ShutterButton>(QStringLiteral("shutter"))->isLoading());
    shot(QStringLiteral("step3_front_refused_by_back_end"));

    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    EXPECT_EQ(requestsTo(kFrontPath).size(), 2u);
    EXPECT_FALSE(holder().isCaptureFrontCameraError());
}

TEST_F(Upload, AnAnswerTheBackEndCouldNotGiveIsARefusalWithTheGenericMessage) {
    struct Case {
        int status;
        std::string body;
    };
    const Case cases[] = {
        {500, envelope("FAIL", "Internal error")},
        {503, "Service Unavailable"},
        {200, "not json"},
        {200, "[1,2]"},
        {200, R"({"status":"SUCCESS","data":{"name":42}})"},
    };
    start();
    ASSERT_TRUE(openFrontCapture());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        script(kFrontPath, c.status, c.body);
        shootFront();
        ASSERT_TRUE(waitForUpload());
        EXPECT_EQ(top()->objectName(), "EKycStepThreeFrontCamera") << "no review";
        EXPECT_EQ(bannerText(), QString::fromUtf8(ApiHelper::kGenericError));
        EXPECT_FALSE(need<ShutterButton>(QStringLiteral("shutter"))->isLoading());
        EXPECT_FALSE(holder().isCapturedFrontImage());
    }
    EXPECT_TRUE(QDir(TemporaryDirectory::path()).entryList({"*.jpg"}).isEmpty()) << "photos go whatever the answer";
}

TEST_F(Upload, WhileAnUploadRunsTheCropShowsAndTheShutterIsIgnored) {
    start();
    ASSERT_TRUE(openFrontCapture());
    script(kFrontPath, 200, envelope("SUCCESS", "", R"({"name":"NGUYỄN VĂN MẪU","pid":"079090001234","dob":"01/01/1990"})"),
           1500);
    shootFront();
    ASSERT_TRUE(waitUntil([&] { return holder().isLoading(); }));
    EXPECT_TRUE(need<ShutterButton>(QStringLiteral("shutter"))->isLoading());
    EXPECT_TRUE(need<CaptureWindow>(QStringLiteral("window"))->showsCapturedImage());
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
    EXPECT_EQ(top()->objectName(), "EKycStepThree");
    EXPECT_FALSE(holder().isCaptureFrontCameraError()) << "the refusal of a gone screen is not shown";
    EXPECT_FALSE(holder().isLoading());
    EXPECT_TRUE(QDir(TemporaryDirectory::path()).entryList({"*.jpg"}).isEmpty());
}

TEST_F(Upload, TheFrontStatusIsReadInAnyCaseTheBackStatusAsSent) {
    start();
    ASSERT_TRUE(openFrontCapture());
    script(kFrontPath, 200, envelope("fail", "Mặt trước không đọc được"));
    shootFront();
    ASSERT_TRUE(waitForUpload());
    EXPECT_EQ(bannerText(), QStringLiteral("Mặt trước không đọc được"));
    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    ASSERT_NO_FATAL_FAILURE(continueToBackCapture());
    script(kBackPath, 200, envelope("fail", "", R"({"issueDate":"15/08/2021","issueLoc":"Hà Nội","type":"chip_back"})"));
    holdUp(kBack);
    shoot();
    EXPECT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCameraReview")));
}

}  // namespace ekyc::test
