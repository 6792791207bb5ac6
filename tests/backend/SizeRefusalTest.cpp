// What the customer reads when an upload is too large for the back end: the module's own client
// against the real back end, each answer read as the capture pages read it. A photo or video over the
// upload limit (refused by the handler, or while the server reads it), a video picture over the side
// limit, and a front photo whose answer, which carries it back, would not fit what the module reads.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <vector>

#include "BackendCalls.h"
#include "apis/ApiHelper.h"
#include "apis/ApiSettings.h"
#include "apis/models/JsonFields.h"
#include "apis/models/response/CaptureBackResponseModel.h"
#include "apis/models/response/CaptureFrontResponseModel.h"
#include "apis/models/response/CaptureLivenessResponseModel.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "helpers/app_data.h"
#include "platform/Navigator.h"
#include "platform/Platform.h"
#include "platform/ProviderContainer.h"
#include "platform/RootWindow.h"
#include "support/BackendProcess.h"
#include "support/TestSupport.h"
#include "support/Toasts.h"

namespace ekyc::test {
namespace {

enum class Upload { front, back, liveness };

struct Refusal {
    const char* name;
    QStringList arguments;
    Upload upload;
    QByteArray file;
    const char* status;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

// A file of `size` bytes that starts as a JPEG picture or as an MP4 file.
QByteArray jpegOf(qsizetype size) { return QByteArray("\xFF\xD8\xFF\xE0", 4).leftJustified(size, 'j'); }
QByteArray mp4Of(qsizetype size) { return QByteArray("\0\0\0\x18" "ftypmp42", 12).leftJustified(size, 'm'); }

QByteArray faceVideo() {
    QFile file(QStringLiteral(EKYC_DEFAULT_ASSET_ROOT "/assets/samples/face/10-turning-head.mp4"));  // 720x1280
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

const char* const kPhotoOver = "Ảnh tải lên vượt quá dung lượng cho phép (tối đa %1), vui lòng chụp lại";
const char* const kVideoOver = "Video tải lên vượt quá dung lượng cho phép (tối đa %1), vui lòng quay lại";

class SizeRefusalTest : public testing::TestWithParam<Refusal> {
protected:
    void SetUp() override {
        ToastHelper::setDisplayMsForTesting(20);
        AppConfig::instance().setBuildContext(BuildContext(&providers_, &window_));
        window_.navigator().push(new QWidget);
        QObject::connect(&window_.navigator(), &Navigator::routesChanged,
                         [this] { recordNewToasts(window_.navigator(), toasts_); });
        AppConfig::instance().setConfig(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, QStringLiteral("dev"));
        Platform::setCurrent(PlatformKind::android);
    }
    void TearDown() override {
        while (window_.navigator().pop()) {}
        waitUntil([] { return !ToastHelper::isShowing(); }, std::chrono::milliseconds(500));
        ToastHelper::setDisplayMsForTesting(0);
        qunsetenv("EKYC_BASE_URL_DEV");
        AppData::instance().setValue(QStringLiteral("JWT"), QString());
    }

    std::vector<Toast> toasts_;
    QTemporaryDir dir_;

private:
    ProviderContainer providers_;
    RootWindow window_;
};

TEST_P(SizeRefusalTest, TheCustomerReadsWhatWasTooLarge) {
    const Refusal& refusal = GetParam();
    BackendProcess backend(QStringList{"--port", "0", "--otp", kTestOtp} + refusal.arguments);
    ASSERT_TRUE(backend.isRunning());
    qputenv("EKYC_BASE_URL_DEV", backend.httpBase().toUtf8());
    // A lead that has come as far as this upload.
    BackendCalls calls(backend.httpBase());
    const std::string token = calls.signIn("0934000888", "036200088888").data().value("jwt", "");
    if (refusal.upload == Upload::back) {
        ASSERT_EQ(calls.upload("user-api/lead-auth/private/api/pid/front", jpegPicture(), "front.jpeg", "file/jpeg").code(), "00");
    }
    if (refusal.upload == Upload::liveness) calls.uploadDocument();
    AppData::instance().setValue(QStringLiteral("JWT"), QString::fromStdString(token));

    const QString file = dir_.filePath(QStringLiteral("upload"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(refusal.file), refusal.file.size());
    }
    ApiResponse response;
    switch (refusal.upload) {
        case Upload::front:
            response = await(ApiHelper().upload(QStringLiteral("user-api/lead-auth/private/api/pid/front"), file,
                                                QStringLiteral("front")));
            break;
        case Upload::back:
            response = await(ApiHelper().upload(QStringLiteral("user-api/lead-auth/private/api/pid/back"), file,
                                                QStringLiteral("back")));
            break;
        case Upload::liveness: response = await(ApiHelper().uploadVideo(file)); break;
    }

    // 200: the page shows the envelope's message alone, without the generic toast.
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(toasts_, std::vector<Toast>{});
    const Json body = decodeJsonObject(response.bodyBytes);
    QString status, message;
    switch (refusal.upload) {
        case Upload::front: {
            const CaptureFrontResponseModel answer = CaptureFrontResponseModel::fromJson(body);
            status = answer.status;
            message = answer.message;
            break;
        }
        case Upload::back: {
            const CaptureBackResponseModel answer = CaptureBackResponseModel::fromJson(body);
            status = answer.status;
            message = answer.message;
            break;
        }
        case Upload::liveness: {
            const CaptureLivenessResponseModel answer = CaptureLivenessResponseModel::fromJson(body);
            status = answer.status;
            message = answer.message;
            break;
        }
    }
    EXPECT_EQ(status.toStdString(), refusal.status);
    EXPECT_EQ(message.toStdString(), refusal.message);
}

// The largest front photo whose answer, base64 and all, the module still reads with its own limit.
constexpr qsizetype kLargestFront = (ApiSettings::kDefaultMaxAnswerBytes - 64 * 1024) / 4 * 3;

std::string photoOver(const char* limit) { return QString::fromUtf8(kPhotoOver).arg(limit).toStdString(); }
std::string videoOver(const char* limit) { return QString::fromUtf8(kVideoOver).arg(limit).toStdString(); }

// Texts the cases point at, kept alive for the run.
const std::string kFrontOverEcho = photoOver("11 MB"), kPhotoOver292 = photoOver("292 KB"),
                  kPhotoOver97 = photoOver("97 KB"), kVideoOver292 = videoOver("292 KB"),
                  kVideoOver97 = videoOver("97 KB");

INSTANTIATE_TEST_SUITE_P(
    Uploads, SizeRefusalTest,
    testing::Values(
        // Within the upload limit, but its answer would be over 16 MiB.
        Refusal{"FrontWhoseAnswerWouldNotFit", {}, Upload::front, jpegOf(12'600'000), "FAIL", kFrontOverEcho.c_str()},
        Refusal{"LargestFrontWhoseAnswerFits", {}, Upload::front, jpegOf(kLargestFront), "SUCCESS", "Nhận dạng thành công"},
        Refusal{"BackOverTheLimit", {"--max-upload-bytes", "300000"}, Upload::back, jpegOf(300'001), "FAIL",
                kPhotoOver292.c_str()},
        // Refused while the server reads it.
        Refusal{"FrontFarOverTheLimit", {"--max-upload-bytes", "100000"}, Upload::front, jpegOf(400'000), "FAIL",
                kPhotoOver97.c_str()},
        Refusal{"VideoOverTheLimit", {"--max-upload-bytes", "300000"}, Upload::liveness, mp4Of(300'001), "FAIL",
                kVideoOver292.c_str()},
        Refusal{"VideoFarOverTheLimit", {"--max-upload-bytes", "100000"}, Upload::liveness, mp4Of(400'000), "FAIL",
                kVideoOver97.c_str()},
        Refusal{"VideoPictureOverTheSide", {"--max-video-side", "1000"}, Upload::liveness, faceVideo(), "FAIL",
                "Độ phân giải video vượt quá mức cho phép (tối đa 1000 x 1000 điểm ảnh), vui lòng quay lại"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ekyc::test
