#pragma once
// Runs the local back end as a child process on free ports and talks to its test hooks.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ekyc::test {

class BackendProcess {
public:
    // Starts the back end with `arguments` (plus --test-hooks); fails the test when it does not come up.
    explicit BackendProcess(QStringList arguments);
    ~BackendProcess();

    bool isRunning() const { return started_; }
    QString httpBase() const { return httpBase_; }    // "http://127.0.0.1:N/"
    QString httpsBase() const { return httpsBase_; }  // "https://127.0.0.1:N/" when TLS is on

    // Test hooks (plain HTTP only).
    nlohmann::json journal() const;
    // The journal's entries whose target, without its leading slash, is `path`; in order.
    std::vector<nlohmann::json> requestsTo(const std::string& path) const;
    void reset() const;
    void scriptAnswer(const nlohmann::json& fault) const;
    // The oldest answer scripted with "held": true that waits for `path` (as scripted, with its leading
    // slash) goes, or the next one to come.
    void releaseHeldAnswer(const std::string& path) const;
    // Liveness video checks wait where they start while held; how many wait there.
    void holdVideoChecks(bool hold) const;
    int videoChecksWaiting() const;

    // The back end's process id, for a look at its memory.
    qint64 processId() const { return process_.processId(); }
    // A line "Name:   N kB" of its /proc status ("VmHWM", "VmRSS", "VmPeak"), in MiB; -1 when unread.
    double memoryMiB(const char* name) const;
    // Its peak resident memory ("VmHWM") starts again from the present.
    void resetPeakMemory() const;
    // What it wrote to its standard error (before its last answer) since the last call.
    QByteArray takeStandardError();

    static QString executable();

private:
    QByteArray hook(const QByteArray& method, const QString& path, const QByteArray& body = {}) const;

    QProcess process_;
    bool started_ = false;
    QString httpBase_, httpsBase_;
};

// The dev OTP the test back ends are started with.
inline constexpr const char* kTestOtp = "246810";

}  // namespace ekyc::test
