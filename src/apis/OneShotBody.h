#pragma once
#include <QByteArray>
#include <QIODevice>

namespace ekyc {

// A request body that can be read only once. Qt's HTTP layer silently sends a request again when its
// connection closes before the answer, but only after rewinding the body; refusing every rewind turns
// that resend into a failure of the call, so no request reaches the back end twice. Every request
// carries one, an empty one when it has nothing to send.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }
    // The first read starts at the beginning; nothing is ever read twice.
    bool reset() override { return false; }
    bool seek(qint64 position) override { return position >= pos() && QIODevice::seek(position); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
};

}  // namespace ekyc
