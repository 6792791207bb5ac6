#pragma once
#include <QByteArray>
#include <QString>

namespace ekyc {

// A multipart/form-data body of one file part, encoded whole so that it can be sent once.
struct MultipartBody {
    QByteArray contentType;  // "multipart/form-data; boundary=..."
    QByteArray bytes;

    static MultipartBody filePart(const QString& fieldName, const QString& fileName, const QString& partType,
                                  const QByteArray& content);
};

}  // namespace ekyc
