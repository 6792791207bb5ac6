/*
 * Serves a byte array as a read-only, unbuffered device whose position only ever moves forward.
 */
#include "apis/OneShotBody.h"

#include <cstring>

namespace ekyc {

OneShotBody::OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent), bytes_(std::move(bytes)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 OneShotBody::readData(char* data, qint64 maxSize) {
    // At the end the count is zero, and returning 0 tells the reader there is no more data.
    const qint64 count = qMin(maxSize, bytes_.size() - pos());
    if (count <= 0) return 0;
    std::memcpy(data, bytes_.constData() + pos(), static_cast<size_t>(count));
    return count;
}

}  // namespace ekyc
