#pragma once
// Plain HTTP calls to the local back end, as the module makes them, with the lead's token once
// signed in; and the steps of the flow that the back-end tests walk through.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace ekyc::test {

struct Answer {
    int status = 0;
    nlohmann::ordered_json body;  // null when the body is not JSON
    const nlohmann::ordered_json& data() const { return body["data"]; }
    std::string code() const { return body.value("code", ""); }
};

// Requests on their way: how many have been answered, and their answers once all are (in the order sent).
class PendingAnswers {
public:
    PendingAnswers(std::vector<std::unique_ptr<QNetworkAccessManager>> managers, std::vector<QNetworkReply*> replies);
    PendingAnswers(PendingAnswers&&) noexcept;
    ~PendingAnswers();

    int finished() const;
    // Waits for every answer (two minutes at most, for a slow build).
    std::vector<Answer> wait();

private:
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers_;
    std::vector<QNetworkReply*> replies_;
};

class BackendCalls {
public:
    explicit BackendCalls(QString base) : base_(std::move(base)) {}

    Answer post(const std::string& path, const nlohmann::ordered_json& body = nlohmann::ordered_json::object());
    Answer get(const std::string& path);
    // A multipart upload with one part named "file".
    Answer upload(const std::string& path, const QByteArray& bytes, const QString& fileName, const QString& type);
    // The same upload `count` times at once; the answers in the order sent.
    std::vector<Answer> uploadAtOnce(int count, const std::string& path, const QByteArray& bytes,
                                     const QString& fileName, const QString& type);
    // The same, without waiting for the answers.
    PendingAnswers startUploads(int count, const std::string& path, const QByteArray& bytes, const QString& fileName,
                                const QString& type);

    // Registration (or the change of phone) and the OTP; keeps the token. Gives the confirmation.
    Answer signIn(const std::string& phone, const std::string& pid, bool newPhone = false);
    // The identity document's two sides, for a lead past its account number.
    void uploadDocument();
    // Personal details as read back, services with the given card choice and `branch` (an entry of the
    // province list), the final OTP: gives the final answer.
    Answer finish(const nlohmann::ordered_json& cardChoice, const nlohmann::ordered_json& branch);
    // The first branch of the first province that has one.
    nlohmann::ordered_json aBranch();

    void setToken(std::string token) { token_ = std::move(token); }

private:
    QString base_;
    std::string token_;
};

// A small JPEG, as the capture screens send.
QByteArray jpegPicture();

}  // namespace ekyc::test
