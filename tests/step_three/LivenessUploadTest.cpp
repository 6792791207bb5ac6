// The local back end accepts a liveness video only when FFmpeg reads it as an MP4 file.
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "LivenessFixture.h"
#include "apis/ApiHelper.h"
#include "apis/models/JsonFields.h"
#include "apis/models/response/CaptureLivenessResponseModel.h"
#include "platform/virtual_camera/VideoFile.h"

namespace ekyc::test {
namespace {

// Writes given bytes to a temporary file, uploads it as the liveness video and reads back the back
// end's verdict.
class LivenessUpload : public LivenessFixture {
protected:
    // Every call overwrites the same video.mp4, so the cases reuse one file. A status other than
    // 200 fails the test, yet the body is still parsed.
    CaptureLivenessResponseModel send(const QByteArray& bytes) {
        const QString file = folder.filePath(QStringLiteral("video.mp4"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        const ApiResponse answer = await(ApiHelper().uploadVideo(file));
        EXPECT_EQ(answer.statusCode, 200);
        return CaptureLivenessResponseModel::fromJson(decodeJsonObject(answer.bodyBytes));
    }

    // A short H.264 film of a square moving across a grey picture.
    QByteArray film() {
        // Twelve frames at 30 per second. The 40-pixel square starts at x 10 and moves 8 pixels a
        // frame, so in the last frame (n 11) it covers x 98 to 137, inside the 160-pixel width.
        const QString file = folder.filePath(QStringLiteral("film.mp4"));
        Mp4Writer writer(file, QSize(160, 120), 30);
        for (int n = 0; n < 12; ++n) {
            QImage picture(160, 120, QImage::Format_ARGB32);
            picture.fill(QColor(120, 120, 120));
            for (int y = 40; y < 80; ++y)
                for (int x = 10 + n * 8; x < 50 + n * 8; ++x) picture.setPixel(x, y, qRgb(220, 170, 140));
            sdk::CameraImage frame;
            frame.format = sdk::ImageFormatGroup::bgra8888;
            frame.width = 160;
            frame.height = 120;
            sdk::Plane plane;
            // The plane's row length comes from the image, so any padding at row ends is kept.
            plane.bytesPerRow = int(picture.bytesPerLine());
            plane.bytesPerPixel = 4;
            plane.bytes.assign(picture.constBits(), picture.constBits() + picture.sizeInBytes());
            frame.planes.push_back(std::move(plane));
            writer.write(frame);
        }
        writer.finish();
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    // QTemporaryDir removes this folder and its files by default when the fixture is destroyed.
    QTemporaryDir folder;
};

}  // namespace

TEST_F(LivenessUpload, OnlyAnMp4ThatFfmpegReadsIsAccepted) {
    start(0);
    ASSERT_FALSE(HasFatalFailure());
    openInstruction();
    const QByteArray mp4 = film();
    QByteArray jpeg;
    {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
    }
    // Four thousand repeated bytes follow the fixed prefix, giving the file size without any
    // readable video.
    QByteArray signatureOnly = QByteArray::fromHex("00000018667479706973366d00000200") + QByteArray(4000, '\x5a');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    // The cut case keeps mp4.size() / 2 bytes; a 10,001-byte film, for instance, keeps its first
    // 5,000.
    const Case cases[] = {
        {"an H.264 film", mp4, true},
        {"the first half of that film", mp4.left(mp4.size() / 2), false},
        {"an MP4 signature over noise", signatureOnly, false},
        {"a JPEG", jpeg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureLivenessResponseModel answer = send(c.bytes);
        if (c.accepted) {
            EXPECT_EQ(answer.status, QStringLiteral("SUCCESS"));
        } else {
            EXPECT_EQ(answer.status, QStringLiteral("FAIL"));
            EXPECT_EQ(answer.message, EKycStepThreeLiveness::kDefaultVideoError);
        }
    }
}

}  // namespace ekyc::test
