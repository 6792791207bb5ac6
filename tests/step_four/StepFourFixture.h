#pragma once
// The whole module with a lead signed in through the step services, the step-four holder, and
// scripted answers of the local back end for the cases its own data never gives.
#include "RegistrationFixture.h"
#include "app/StepRouter.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "step_four/EKycStepFourNotifier.h"

namespace ekyc::test {

inline const QString kGenericMessage = QStringLiteral("Đã có lỗi xảy ra vui lòng thử lại sau");
inline const QString kLeadPath41 = QStringLiteral("user-api/lead-auth/private/api/get-lead");
inline const QString kLeadPath42 = QStringLiteral("user-api/lead-auth/private/api/leadInfo");
inline const QString kCardsPath = QStringLiteral("user-api/lead-auth/private/api/cardInfo");
inline const QString kSubmit41Path = QStringLiteral("user-api/lead-auth/private/api/additional/information");
inline const QString kSubmit42Path = QStringLiteral("user-api/lead-auth/private/api/stepFourSubmit");
inline const QString kFinalOtpPath = QStringLiteral("user-api/lead-auth/private/api/registerOTP");
inline const QString kProvincesPath = QStringLiteral("user-api/static/province/find-all");
inline const QString kReferrerPath = QStringLiteral("user-api/lead-auth/private/api/daoInfo");

class StepFourFixture : public RegistrationFixture {
protected:
    void TearDown() override;

    EKycStepFourNotifier& four() { return holder<EKycStepFourNotifier>(); }

    // A new lead registered and confirmed through the step services; its token is the session's.
    void signIn();
    // The same lead's identity document and liveness video accepted: its last step is "3-3".
    void passCapture();
    // The body the back end answers to a GET of `path` for the signed-in lead.
    nlohmann::json answerOf(const QString& path) const;
    // The next `times` requests to `path` get `body` with `status` (after `delayMs`).
    void script(const QString& method, const QString& path, const nlohmann::json& body, int status = 200,
                int times = 1, int delayMs = 0) const;
    void scriptText(const QString& method, const QString& path, const std::string& text, int status = 200) const;
    // The next request to `path` gets `body` with `status` once the test releases it.
    void hold(const QString& method, const QString& path, const nlohmann::json& body, int status = 200) const;
    void release(const QString& path) const;
    // The lead answer of `path` with `patch` merged into its data, scripted for the next request.
    void scriptLead(const QString& path, const nlohmann::json& patch) const;
    // Bodies of the requests sent to `path` (no query), in order.
    std::vector<nlohmann::json> bodiesSentTo(const QString& path) const;
    size_t requestCount(const QString& pathWithQuery) const;

    void load41();
    void load42();

    // From wherever the customer is, back on step one: `phone` and `pid` registered on its page, the
    // OTP page open.
    void startLead(const QString& phone, const QString& pid);
    // The same, confirmed: the page the lead resumes at is open.
    void enterLead(const QString& phone, const QString& pid);
    // The page the router opens for a lead resumed there; its load may still run.
    QWidget* openPage(StepScreen screen);

    QString phone, pid;
};

}  // namespace ekyc::test
