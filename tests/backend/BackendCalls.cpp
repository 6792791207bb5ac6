/*
 * Sends the test HTTP calls to the local back end through Qt's network stack and turns each reply
 * into an Answer with its status and parsed JSON body. Every call creates its replies and then
 * blocks in collect, which runs a local event loop until all of them finish or two minutes pass.
 * Once signIn has confirmed the OTP, the bearer token it stores goes on each later call. signIn,
 * uploadDocument, aBranch and finish chain those calls into the lead's flow, and each checks its
 * steps with gtest expectations as it goes.
 */
#include "BackendCalls.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "support/BackendProcess.h"

namespace ekyc::test {
namespace {

using Json = nlohmann::ordered_json;

// Waits for every reply (two minutes at most, for a slow build) and reads them.
std::vector<Answer> collect(const std::vector<QNetworkReply*>& replies) {
    // `open` counts only the replies still running, and the lambda captures it and `loop` by
    // reference. Both live until the loop is destroyed, and so do the connections made with `loop`
    // as context.
    QEventLoop loop;
    int open = 0;
    // A reply that has finished already will not say so again.
    for (QNetworkReply* reply : replies) {
        if (reply->isFinished()) continue;
        ++open;
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (--open == 0) loop.quit();
        });
    }
    // The timeout also quits the loop, so a reply that never finishes shows up as a failed
    // expectation below and not as a hung test.
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    // With every reply already finished, nothing would quit the loop before the timer, so exec is
    // skipped.
    if (open > 0) loop.exec();
    std::vector<Answer> answers;
    for (QNetworkReply* reply : replies) {
        EXPECT_TRUE(reply->isFinished()) << reply->url().toString().toStdString();
        Answer answer;
        // A reply with no HTTP status, such as one cut off by the timeout, gives 0 here.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Parsing without exceptions marks a non-JSON or empty body as discarded, and that becomes
        // null.
        answer.body = Json::parse(reply->readAll().toStdString(), nullptr, false);
        if (answer.body.is_discarded()) answer.body = nullptr;
        answers.push_back(std::move(answer));
        // The reply is only scheduled for deletion, so it stays readable until control gets back
        // to an event loop.
        reply->deleteLater();
    }
    return answers;
}

}  // namespace

// A 96 by 60 picture in one flat colour, saved as JPEG at quality 90 into an in-memory buffer that
// writes straight into `bytes`.
QByteArray jpegPicture() {
    QImage image(96, 60, QImage::Format_RGB32);
    image.fill(QColor(220, 200, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The path is appended to `base_` as given. The Authorization header is sent only once a token is
// set.
Answer BackendCalls::post(const std::string& path, const Json& body) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base_ + QString::fromStdString(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token_.empty()) request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + token_));
    // The manager is local, so collect has to finish with the reply before this returns and the
    // manager is destroyed.
    return collect({manager.post(request, QByteArray::fromStdString(body.dump()))}).front();
}

Answer BackendCalls::get(const std::string& path) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base_ + QString::fromStdString(path)));
    if (!token_.empty()) request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + token_));
    return collect({manager.get(request)}).front();
}

Answer BackendCalls::upload(const std::string& path, const QByteArray& bytes, const QString& fileName,
                            const QString& type) {
    // One upload through the concurrent path, so single and parallel uploads build the same
    // request.
    return uploadAtOnce(1, path, bytes, fileName, type).front();
}

PendingAnswers::PendingAnswers(std::vector<std::unique_ptr<QNetworkAccessManager>> managers,
                               std::vector<QNetworkReply*> replies)
    : managers_(std::move(managers)), replies_(std::move(replies)) {}

PendingAnswers::PendingAnswers(PendingAnswers&&) noexcept = default;

PendingAnswers::~PendingAnswers() = default;

// Counts the replies done so far. After wait has run, the list is empty and this gives 0.
int PendingAnswers::finished() const {
    int count = 0;
    for (const QNetworkReply* reply : replies_) count += reply->isFinished() ? 1 : 0;
    return count;
}

std::vector<Answer> PendingAnswers::wait() {
    // Moving the replies out and clearing the member leaves this object empty, so a second wait
    // returns no answers. The managers stay alive until this object is destroyed.
    std::vector<QNetworkReply*> replies = std::move(replies_);
    replies_.clear();
    return collect(replies);
}

std::vector<Answer> BackendCalls::uploadAtOnce(int count, const std::string& path, const QByteArray& bytes,
                                               const QString& fileName, const QString& type) {
    return startUploads(count, path, bytes, fileName, type).wait();
}

PendingAnswers BackendCalls::startUploads(int count, const std::string& path, const QByteArray& bytes,
                                          const QString& fileName, const QString& type) {
    // One connection per upload, so that they reach the server side by side.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    std::vector<QNetworkReply*> replies;
    // A `count` of zero or less starts nothing, and wait then returns an empty list.
    for (int i = 0; i < count; ++i) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentTypeHeader, type);
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
        file.setBody(bytes);
        form->append(file);
        QNetworkRequest request(QUrl(base_ + QString::fromStdString(path)));
        // Unlike post and get, the Authorization header is sent even when no token is set, as
        // "Bearer " alone.
        request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + token_));
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkReply* reply = managers.back()->post(request, form);
        // Making the reply the form's parent keeps the form alive while it is sent and frees it
        // with the reply.
        form->setParent(reply);
        replies.push_back(reply);
    }
    return PendingAnswers(std::move(managers), std::move(replies));
}

// Registers the phone and pid, or changes the phone, then confirms the OTP with the session the
// first answer gave. The JWT from the confirmation becomes the token for later calls.
Answer BackendCalls::signIn(const std::string& phone, const std::string& pid, bool newPhone) {
    const Json person{{"phone", phone}, {"pid", pid}, {"channel", "MOBILE_YQM/android"}, {"partnerCode", "P"}};
    const Answer registered =
        post(newPhone ? "user-api/lead-auth/public/api/update-phone" : "user-api/lead-auth/public/api/register", person);
    EXPECT_EQ(registered.body.value("status", ""), "SUCCESS") << registered.body.dump();
    Json confirmation = person;
    // The confirmation repeats the person's fields and adds the session and the test OTP. A
    // missing session goes as an empty string.
    confirmation["sessionToConfirmed"] = registered.data().value("sessionToConfirmed", "");
    confirmation["otp"] = kTestOtp;
    const Answer confirmed = post("/user-api/lead-auth/public/api/confirmOTP", confirmation);
    // If the confirmation carries no jwt, the token becomes empty and later calls go without it.
    token_ = confirmed.data().value("jwt", "");
    EXPECT_FALSE(token_.empty()) << confirmed.body.dump();
    return confirmed;
}

void BackendCalls::uploadDocument() {
    const QByteArray picture = jpegPicture();
    EXPECT_EQ(upload("user-api/lead-auth/private/api/pid/front", picture, "front.jpeg", "file/jpeg").code(), "00");
    EXPECT_EQ(upload("user-api/lead-auth/private/api/pid/back", picture, "back.jpeg", "file/jpeg").code(), "00");
}

// Returns the first entry of the first non-empty "branchInfos" list. If no province has any
// branch, this adds a failure and returns an empty object.
Json BackendCalls::aBranch() {
    const Answer provinces = get("user-api/static/province/find-all?hasBranch=true");
    for (const auto& province : provinces.data()["provinceInfos"])
        for (const auto& branch : province["branchInfos"]) return branch;
    ADD_FAILURE() << "no branch";
    return Json::object();
}

Answer BackendCalls::finish(const Json& cardChoice, const Json& branch) {
    // Reads the lead back and resends its address as the additional information. For each of the
    // seven parts it copies both prefixes, so "Province" gives "residentialProvince" and
    // "currentProvince".
    const Json lead = get("user-api/lead-auth/private/api/get-lead").data();
    Json personal{{"gender", lead["gender"]}, {"isUSCitizen", false}, {"isUseCurAddress", true}, {"uses", "SALARY"}};
    for (const char* part : {"Province", "ProvinceCode", "District", "DistrictCode", "Ward", "WardCode", "Address"}) {
        personal[std::string("residential") + part] = lead[std::string("residential") + part];
        personal[std::string("current") + part] = lead[std::string("current") + part];
    }
    EXPECT_EQ(post("user-api/lead-auth/private/api/additional/information", personal).code(), "00");

    // Every service field starts as an empty string, and the assignments below then override some
    // of them. ordered_json keeps each key where it was first inserted.
    Json services;
    for (const char* text :
         {"answerQuestion", "cardRegister", "daoCode", "email", "emailRegisterZuv", "receiveAtHomeDetail",
          "receiveAtHomeDistrict", "receiveAtHomeDistrictCode", "receiveAtHomeProvince", "receiveAtHomeProvinceCode",
          "receiveAtHomeWards", "receiveAtHomeWardsCode", "receiveCardBranchCode", "secretQuestion",
          "userNameRegisterZuv", "receiveCardBranchAddress", "receiveCardBranchProvince",
          "receiveCardBranchProvinceCode", "receiveCardBranchDistrict", "receiveCardBranchDistrictCode",
          "receiveCardBranchName"})
        services[text] = "";
    services["isRegisterCard"] = false;
    services["isReceiveAtHome"] = nullptr;
    services["isRegisterCardVirtual"] = false;
    // For example, a lead whose pid is "079" gets the user name "khach.079". A lead with no pid
    // gets "khach.".
    services["userNameRegisterZuv"] = "khach." + lead.value("pid", std::string());
    // The branch chooser sets these three.
    services["receiveCardBranchCode"] = branch.value("branchCode", "");
    services["receiveCardBranchAddress"] = branch.value("branchAddress", "");
    services["receiveCardBranchName"] = branch.value("branchName", "");
    // The card choice is applied last, so any of its members, branch fields included, replaces the
    // defaults above.
    for (const auto& [member, value] : cardChoice.items()) services[member] = value;
    const Answer submitted = post("user-api/lead-auth/private/api/stepFourSubmit", services);
    EXPECT_EQ(submitted.code(), "00") << submitted.body.dump();

    // The OTP request sends an empty JSON object as its body.
    const Answer otp = post("user-api/lead-auth/private/api/registerOTP");
    EXPECT_EQ(otp.code(), "LEAD-01") << otp.body.dump();
    // The final confirmation's answer is returned unchecked, so the caller judges the outcome.
    return post("/user-api/lead-auth/private/api/confirmOTP",
                Json{{"sessionToConfirmed", otp.data().value("sessionToConfirmed", "")}, {"otp", kTestOtp}});
}

}  // namespace ekyc::test
