/*
 * Runs the local back end as a child process and reaches its test-only endpoints over HTTP. The
 * constructor starts it, reads standard output until a chunk mentioning OTP arrives, and takes the
 * base URL from the listening line; an empty base marks a failed start. journal, reset and
 * scriptAnswer each go through hook, which makes one blocking request. The destructor asks the
 * process to terminate and kills it if it has not stopped within five seconds.
 */
#include "LocalBackend.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace ekyc::test {

LocalBackend::LocalBackend(const QString& otp) {
    // Port 0 leaves the port to the back end, which reports it in its listening line.
    process_.start(QStringLiteral(EKYC_BACKEND_EXECUTABLE), {"--port", "0", "--otp", otp, "--test-hooks"});
    if (!process_.waitForStarted(10'000)) {
        ADD_FAILURE() << "cannot start " << EKYC_BACKEND_EXECUTABLE;
        return;
    }
    QByteArray output;
    while (!output.contains("OTP") && process_.waitForReadyRead(10'000)) output += process_.readAllStandardOutput();
    // The captured group keeps the trailing slash, so base_ + path needs no separator.
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/)"));
    const auto match = listening.match(QString::fromUtf8(output));
    if (match.hasMatch()) base_ = match.captured(1);
    else ADD_FAILURE() << "the back end did not come up: " << output.toStdString();
}

LocalBackend::~LocalBackend() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5'000)) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

QByteArray LocalBackend::hook(const QByteArray& method, const QString& path, const QByteArray& body) const {
    // Its own connection manager: the module's client is left alone.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Any method other than GET is sent as a POST with the body.
    QNetworkReply* reply = method == "GET" ? manager.get(request) : manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A ten-second cap: if the back end never answers, the loop quits anyway and the status check
    // fails.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << answer.toStdString();
    delete reply;
    return answer;
}

nlohmann::json LocalBackend::journal() const {
    return nlohmann::json::parse(hook("GET", "__test/journal").toStdString(), nullptr, false);
}

void LocalBackend::reset() const { hook("POST", "__test/reset"); }

void LocalBackend::scriptAnswer(const nlohmann::json& answer) const {
    hook("POST", "__test/fault", QByteArray::fromStdString(answer.dump()));
}

}  // namespace ekyc::test
