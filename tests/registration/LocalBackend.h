#pragma once
// The local back end as a child process on a free port, with its test hooks: the journal of the
// requests it received, a reset, and scripted answers.
#include <QProcess>
#include <QString>
#include <nlohmann/json.hpp>

namespace ekyc::test {

class LocalBackend {
public:
    explicit LocalBackend(const QString& otp);
    ~LocalBackend();

    bool isRunning() const { return !base_.isEmpty(); }
    QString base() const { return base_; }  // "http://127.0.0.1:N/"

    nlohmann::json journal() const;
    void reset() const;
    // {"method","path","status","contentType","body","times","delayMs"}: the next matching requests
    // get this answer instead of the back end's own.
    void scriptAnswer(const nlohmann::json& answer) const;

private:
    QByteArray hook(const QByteArray& method, const QString& path, const QByteArray& body = {}) const;

    QProcess process_;
    QString base_;
};

}  // namespace ekyc::test
