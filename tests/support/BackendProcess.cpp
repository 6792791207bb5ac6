/*
 * Starts the back end as a child process with its test hooks on, reads its standard output until a
 * line with "OTP" comes, and takes the http and https base addresses from the "listening on" lines
 * seen by then. Every hook call after that is a blocking request of its own to the plain HTTP
 * address, so the constructor has to have succeeded (isRunning) first. Memory figures come
 * straight from the child's /proc files, looked up by its process id. The destructor asks the
 * child to end and kills it when it does not.
 */
#include "support/BackendProcess.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <csignal>

namespace ekyc::test {

QString BackendProcess::executable() { return QStringLiteral(EKYC_BACKEND_EXECUTABLE); }

BackendProcess::BackendProcess(QStringList arguments) {
    arguments << "--test-hooks";
    // Standard error is kept apart so that takeStandardError and the start-up failure message can
    // read it on its own.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // A test binary that aborts (a sanitizer report, a crash) runs no destructor: the back end
    // must still go with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(executable(), arguments);
    if (!process_.waitForStarted(10'000)) {
        ADD_FAILURE() << "cannot start " << executable().toStdString();
        return;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (https?)://127\\.0\\.0\\.1:(\\d+)/"));
    QByteArray output;
    while (!output.contains("OTP") && process_.waitForReadyRead(10'000)) output += process_.readAllStandardOutput();
    auto matches = listening.globalMatch(QString::fromUtf8(output));
    while (matches.hasNext()) {
        const auto m = matches.next();
        const QString base = QStringLiteral("%1://127.0.0.1:%2/").arg(m.captured(1), m.captured(2));
        (m.captured(1) == "https" ? httpsBase_ : httpBase_) = base;
    }
    // Only the "OTP" text decides this; when no "listening on" line matched, httpBase_ stays empty
    // even though the back end counts as running.
    started_ = output.contains("OTP");
    if (!started_)
        ADD_FAILURE() << "back end did not come up: " << output.toStdString()
                      << process_.readAllStandardError().toStdString();
}

BackendProcess::~BackendProcess() {
    // Nothing to stop when the start failed or the child has already exited.
    if (process_.state() == QProcess::NotRunning) return;
    // A polite stop first; the child gets 5 s before it is killed.
    process_.terminate();
    if (!process_.waitForFinished(5'000)) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

QByteArray BackendProcess::takeStandardError() {
    // What is already in the pipe: the back end writes before it answers.
    process_.setReadChannel(QProcess::StandardError);
    // waitForReadyRead watches the current read channel, hence the switch; each call returns as
    // soon as bytes arrive, so this drains until 50 ms pass with nothing new.
    while (process_.waitForReadyRead(50)) {}
    process_.setReadChannel(QProcess::StandardOutput);
    return process_.readAllStandardError();
}

QByteArray BackendProcess::hook(const QByteArray& method, const QString& path, const QByteArray& body) const {
    // A manager of its own, so the client's connections are not touched.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(httpBase_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Any method other than "GET" is sent as a POST with `body`.
    QNetworkReply* reply = method == "GET" ? manager.get(request) : manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the 10 s timer quits the loop first, the reply is unfinished: readAll gives whatever
    // came, and the status reads as 0, so the check below fails.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << answer.toStdString();
    // The reply is deleted here, before the local manager that created it goes out of scope.
    delete reply;
    return answer;
}

double BackendProcess::memoryMiB(const char* name) const {
    QFile status(QStringLiteral("/proc/%1/status").arg(processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // With name "VmHWM" and the line "VmHWM:   204800 kB", the capture is 204800, and 204800 /
    // 1024 gives 200 MiB.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(name), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : -1;
}

void BackendProcess::resetPeakMemory() const {
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(processId()));
    // A test failure unless the kernel file opens and exactly one byte is written to it.
    EXPECT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1) << "cannot reset the peak memory";
}

nlohmann::json BackendProcess::journal() const { return nlohmann::json::parse(hook("GET", "__test/journal").toStdString()); }

std::vector<nlohmann::json> BackendProcess::requestsTo(const std::string& path) const {
    std::vector<nlohmann::json> found;
    for (const auto& entry : journal()) {
        std::string target = entry["target"].get<std::string>();
        while (!target.empty() && target[0] == '/') target.erase(0, 1);
        if (target == path) found.push_back(entry);
    }
    return found;
}

void BackendProcess::reset() const { hook("POST", "__test/reset"); }

void BackendProcess::scriptAnswer(const nlohmann::json& fault) const {
    hook("POST", "__test/fault", QByteArray::fromStdString(fault.dump()));
}

void BackendProcess::releaseHeldAnswer(const std::string& path) const {
    hook("POST", "__test/release", QByteArray::fromStdString(nlohmann::json{{"path", path}}.dump()));
}

void BackendProcess::holdVideoChecks(bool hold) const {
    hook("POST", "__test/video-checks", QByteArray::fromStdString(nlohmann::json{{"hold", hold}}.dump()));
}

int BackendProcess::videoChecksWaiting() const {
    // Gives -1 when the answer has no "waiting" field.
    return nlohmann::json::parse(hook("GET", "__test/video-checks").toStdString()).value("waiting", -1);
}

}  // namespace ekyc::test
