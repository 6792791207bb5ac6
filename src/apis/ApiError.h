#pragma once
#include <QString>
#include <stdexcept>

namespace ekyc {

// A step-service call answered with an HTTP status other than 200.
class ApiError : public std::runtime_error {
public:
    explicit ApiError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// No answer at all: connection refused or cut, name resolution, TLS, time-out.
class ApiTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An upload whose local file cannot be read; nothing was sent.
class ApiFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ekyc
