#pragma once
// The standard message and method codecs of host channels, binary-compatible with the
// host side: little-endian, type byte, compact sizes, 8-byte aligned doubles.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace ekyc {

class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error answer of the host (code, message, details).
class PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, QString message, QVariant details = {})
        : std::runtime_error((QStringLiteral("PlatformException(") + code + ", " + message + ")").toStdString()),
          code_(std::move(code)), message_(std::move(message)), details_(std::move(details)) {}
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    const QVariant& details() const { return details_; }

private:
    QString code_, message_;
    QVariant details_;
};

// No handler on the other side for a channel.
class MissingPluginException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Values: null (invalid QVariant), bool, int/qint64, double, QString, QByteArray (bytes),
// QList<qint32>, QList<qint64>, QList<double>, QVariantList, QVariantMap.
class StandardMessageCodec {
public:
    static QByteArray encode(const QVariant& value);
    static QVariant decode(const QByteArray& bytes);  // throws CodecError
};

struct MethodCall {
    QString method;
    QVariant arguments;
};

class StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall& call);
    static MethodCall decodeMethodCall(const QByteArray& bytes);  // throws CodecError
    static QByteArray encodeSuccessEnvelope(const QVariant& result);
    static QByteArray encodeErrorEnvelope(const QString& code, const QString& message, const QVariant& details = {});
    // The result of a success envelope; throws PlatformException for an error envelope.
    static QVariant decodeEnvelope(const QByteArray& bytes);
};

}  // namespace ekyc
