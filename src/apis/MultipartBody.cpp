/*
 * Builds a one-file multipart/form-data body in a single buffer. The buffer holds a random
 * boundary, the part's head with field name, file name and type, the content, and then the closing
 * delimiter.
 */
#include "apis/MultipartBody.h"

#include <QRandomGenerator>

namespace ekyc {

MultipartBody MultipartBody::filePart(const QString& fieldName, const QString& fileName, const QString& partType,
                                      const QByteArray& content) {
    // 128 random bits of token characters: never found in the content, and no parser needs it quoted.
    QByteArray boundary = "ekyc-";
    // Each 64-bit number is written as hex, padded to 16 digits, so the boundary is "ekyc-"
    // followed by 32 hex digits.
    for (int i = 0; i < 2; ++i)
        boundary += QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');

    MultipartBody body;
    body.contentType = "multipart/form-data; boundary=" + boundary;
    const QByteArray head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fieldName.toUtf8() +
                            "\"; filename=\"" + fileName.toUtf8() + "\"\r\nContent-Type: " + partType.toUtf8() +
                            "\r\n\r\n";
    const QByteArray tail = "\r\n--" + boundary + "--\r\n";
    body.bytes.reserve(head.size() + content.size() + tail.size());
    body.bytes.append(head).append(content).append(tail);
    return body;
}

}  // namespace ekyc
