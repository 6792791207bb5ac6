/*
 * Sets up step-four tests against a running back end that can be scripted. `signIn` registers a
 * new phone and identity number through the step-one API and stores the returned JWT.
 * `passCapture` uploads both sides of an identity picture and a liveness video. Both end by
 * resetting the back end. Other helpers script answers, delay them, or hold them until released.
 * They also read back the bodies the app sent and drive the first screens through the UI.
 * `TearDown` waits until the step-four notifier has no load running before the base teardown runs.
 */
#include "StepFourFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "apis/ApiHelper.h"
#include "apis/StepOneApi.h"
#include "helpers/ToastHelper.h"
#include "platform/Assets.h"

namespace ekyc::test {

void StepFourFixture::TearDown() {
    // Calls still running end before the holders go.
    waitUntil([this] {
        // The wait lasts until all four loading flags are clear. Its result is not checked, so
        // teardown goes on even if the wait gives up.
        EKycStepFourNotifier& h = four();
        return !h.isLoading() && !h.isRegisterOTPLoading() && !h.isFourPointOneLoading() && !h.isFourPointTwoLoading();
    });
    RegistrationFixture::TearDown();
}

void StepFourFixture::signIn() {
    // A new phone and identity number each time make step one start a new lead.
    phone = uniquePhone();
    pid = uniquePid();
    const StepOneResponseModel registered = await(StepOneApi().stepOneSubmit(phone, pid, "KORVEL_PARTNER"));
    ASSERT_EQ(registered.status, "SUCCESS");
    // Confirming uses the session token from the submit answer, the fixed test OTP, and the same
    // partner code as the submit call.
    const auto confirmed = await(StepOneApi().stepOneConfirmOtp(phone, pid, registered.data.sessionToConfirmed,
                                                              kTestOtp, "KORVEL_PARTNER"));
    ASSERT_FALSE(confirmed.data.jwt.isEmpty());
    // The JWT is stored in `AppData` under the key "JWT".
    AppData::instance().setValue(QStringLiteral("JWT"), confirmed.data.jwt);
    backend().reset();
}

void StepFourFixture::passCapture() {
    // The temporary directory, and the JPEG in it, are deleted when the function returns, after
    // both uploads have been awaited.
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("card.jpg"));
    // A plain 96×60 beige picture is uploaded as both the front and the back.
    QImage card(QSize(96, 60), QImage::Format_RGB32);
    card.fill(QColor(220, 200, 160));
    ASSERT_TRUE(card.save(image, "JPEG"));
    // The back end reads the video with FFmpeg: the sample film of a turning head.
    const QString video = Assets::path(QStringLiteral("samples/face/10-turning-head.mp4"));
    for (const char* side : {"front", "back"}) {
        const ApiResponse answer =
            await(ApiHelper().upload(QStringLiteral("user-api/lead-auth/private/api/pid/") + side, image, side));
        ASSERT_EQ(answer.statusCode, 200) << side;
    }
    const ApiResponse liveness = await(ApiHelper().uploadVideo(video));
    ASSERT_EQ(liveness.statusCode, 200);
    // Besides status 200, the body must contain the quoted word "SUCCESS"; otherwise the body is
    // printed with the failure.
    ASSERT_TRUE(liveness.bodyBytes.contains("\"SUCCESS\"")) << liveness.body().toStdString();
    backend().reset();
}

nlohmann::json StepFourFixture::answerOf(const QString& path) const {
    // A status other than 200 only records a failure, so parsing still runs.
    // `nlohmann::json::parse` throws if the body is not JSON.
    const ApiResponse answer = await(ApiHelper().getNoLog(path));
    EXPECT_EQ(answer.statusCode, 200) << path.toStdString();
    return nlohmann::json::parse(answer.bodyBytes.toStdString());
}

namespace {

// The back end's scripted answer to `method` `path`: `body` (a JSON text as it is) with `status`.
nlohmann::json scripted(const QString& method, const QString& path, const nlohmann::json& body, int status) {
    // The path gets a leading "/". A JSON string body is passed through as raw text and any other
    // JSON is serialised, which lets `scriptText` send a body that is not JSON.
    return {{"method", method.toStdString()},
            {"path", (QLatin1Char('/') + path).toStdString()},
            {"status", status},
            {"body", body.is_string() ? body.get<std::string>() : body.dump()}};
}

}  // namespace

void StepFourFixture::script(const QString& method, const QString& path, const nlohmann::json& body, int status,
                             int times, int delayMs) const {
    nlohmann::json answer = scripted(method, path, body, status);
    // `times` and `delayMs` are added to the scripted answer; `hold` sets `held` instead.
    answer["times"] = times;
    answer["delayMs"] = delayMs;
    backend().scriptAnswer(answer);
}

void StepFourFixture::hold(const QString& method, const QString& path, const nlohmann::json& body, int status) const {
    nlohmann::json answer = scripted(method, path, body, status);
    answer["held"] = true;
    backend().scriptAnswer(answer);
}

void StepFourFixture::release(const QString& path) const {
    // The path gets the same leading "/" that `scripted` adds, so it names the held answer that
    // `hold` set up.
    backend().releaseHeldAnswer((QLatin1Char('/') + path).toStdString());
}

void StepFourFixture::scriptText(const QString& method, const QString& path, const std::string& text,
                                 int status) const {
    script(method, path, nlohmann::json(text), status);
}

void StepFourFixture::scriptLead(const QString& path, const nlohmann::json& patch) const {
    // Fetches the real answer, then applies `patch` to its "data" part as a JSON merge patch,
    // where a null value removes a key. Later GETs of that path are scripted to return the patched
    // copy.
    nlohmann::json lead = answerOf(path);
    lead["data"].merge_patch(patch);
    script(QStringLiteral("GET"), path, lead);
}

std::vector<nlohmann::json> StepFourFixture::bodiesSentTo(const QString& path) const {
    std::vector<nlohmann::json> bodies;
    for (const auto& entry : requestsTo(path.toStdString())) bodies.push_back(body(entry));
    return bodies;
}

// The count covers requests to the path exactly as given, query included.
size_t StepFourFixture::requestCount(const QString& pathWithQuery) const {
    return requestsTo(pathWithQuery.toStdString()).size();
}

void StepFourFixture::startLead(const QString& phone, const QString& pid) {
    while (navigator().routes().size() > 1) navigator().pop();
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    replaceText(need("phoneField"), phone);
    replaceText(need("idField"), pid);
    click(need("submit"));
    // An identity number registered with another phone asks first whether the phone changes.
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName().contains(QRegularExpression("EKycOtp|lead_02")); }));
    if (top()->objectName() == "alert_dialog_lead_02") click(need<QAbstractButton>("action0"));  // "Sử dụng SĐT mới"
    ASSERT_TRUE(waitForTop("EKycOtp"));
}

void StepFourFixture::enterLead(const QString& phone, const QString& pid) {
    ASSERT_NO_FATAL_FAILURE(startLead(phone, pid));
    // After the code is entered, the helper waits until the OTP page has left the top.
    confirmOtp(QString::fromLatin1(kTestOtp));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() != "EKycOtp"; }));
}

QWidget* StepFourFixture::openPage(StepScreen screen) {
    // The step screen is built with empty extra arguments. `processEvents` lets the push finish,
    // so `top` returns the new page.
    navigator().push(createStepScreen(context(), {screen, {}}));
    QApplication::processEvents();
    return top();
}

void StepFourFixture::load41() {
    // `load41` and `load42` wait for their load and then fail the test if the notifier does not
    // report the data as loaded.
    await(four().loadLeadInfo41());
    ASSERT_TRUE(four().isFourPointOneLoaded());
}

void StepFourFixture::load42() {
    await(four().loadLeadInfo42());
    ASSERT_TRUE(four().isFourPointTwoLoaded());
}

}  // namespace ekyc::test
