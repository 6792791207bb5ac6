#include "step_three/EKycStepThreeNotifier.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <stdexcept>

#include "apis/ApiHelper.h"
#include "apis/models/response/CaptureBackResponseModel.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "platform/TemporaryDirectory.h"
#include "step_three/EKycStepThreeCameraReview.h"
#include "utils/ScopeExit.h"

namespace ekyc {
namespace {

// Where each side's crop is written and sent.
struct SideUpload {
    const char* file;
    const char* path;
    const char* name;
};
const SideUpload kUploads[] = {
    {"/front.jpg", "user-api/lead-auth/private/api/pid/front", "front"},
    {"/back.jpg", "user-api/lead-auth/private/api/pid/back", "back"},
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace

void EKycStepThreeNotifier::setIsLoading(bool value) {
    isLoading_ = value;
    notifyListeners();
}

void EKycStepThreeNotifier::setWeNDACameraImage(const CameraFrame&) { notifyListeners(); }

void EKycStepThreeNotifier::setCaptured(CaptureSide s, const QImage& image) {
    side(s).image = image;
    side(s).isCaptured = true;
    notifyListeners();
}

void EKycStepThreeNotifier::clearCaptured(CaptureSide s) {
    side(s).image = QImage();
    side(s).isCaptured = false;
    notifyListeners();
}

void EKycStepThreeNotifier::lowerCaptured(CaptureSide s) {
    side(s).isCaptured = false;
    notifyListeners();
}

void EKycStepThreeNotifier::setIsError(CaptureSide s, bool value) {
    side(s).isError = value;
    notifyListeners();
}

void EKycStepThreeNotifier::setErrorMessage(CaptureSide s, const QString& text) {
    side(s).errorMessage = text;
    notifyListeners();
}

QByteArray EKycStepThreeNotifier::encodeJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 100)) throw std::runtime_error("cannot encode the picture as JPEG");
    return bytes;
}

QCoro::Task<void> EKycStepThreeNotifier::uploadImageFront(BuildContext context, QImage image, Callback onBeforeReview,
                                                         Callback onReviewClosed) {
    return upload(CaptureSide::front, std::move(context), std::move(image), std::move(onBeforeReview),
                  std::move(onReviewClosed));
}

QCoro::Task<void> EKycStepThreeNotifier::uploadImageBack(BuildContext context, QImage image, Callback onBeforeReview,
                                                        Callback onReviewClosed) {
    return upload(CaptureSide::back, std::move(context), std::move(image), std::move(onBeforeReview),
                  std::move(onReviewClosed));
}

void EKycStepThreeNotifier::refuse(CaptureSide s, const QString& message) {
    clearCaptured(s);
    setErrorMessage(s, message);
    setIsError(s, true);
}

QCoro::Task<void> EKycStepThreeNotifier::upload(CaptureSide s, BuildContext context, QImage image,
                                               Callback onBeforeReview, Callback onReviewClosed) {
    QPointer<EKycStepThreeNotifier> self(this);
    const SideUpload& target = kUploads[static_cast<int>(s)];
    QString file;
    // However the upload ends (also when its screen is gone): the photo goes, the spinner stops and
    // the crop leaves the window.
    const ScopeExit done([self, s, &file] {
        if (!file.isEmpty()) QFile::remove(file);
        if (!self) return;
        if (self->isCaptured(s)) self->clearCaptured(s);
        if (self->isLoading()) self->setIsLoading(false);
    });
    setIsLoading(true);
    std::optional<ApiResponse> response;
    try {
        const QByteArray jpeg = encodeJpeg(image);
        setCaptured(s, image);
        QCoro::Task<QString> lookup = TemporaryDirectory::getTemporaryDirectory();
        const QString folder = co_await std::move(lookup);
        file = folder + QString::fromLatin1(target.file);
        writeFile(file, jpeg);
        const QString path = QString::fromLatin1(target.path);
        const QString name = QString::fromLatin1(target.name);
        QCoro::Task<ApiResponse> request = whileShown(context, [&] { return ApiHelper().upload(path, file, name); });
        ApiResponse answer = co_await std::move(request);
        response = std::move(answer);
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    // No answer, or one other than 200: the back end has not read the photo.
    if (!response || response->statusCode != 200) {
        refuse(s, QString::fromUtf8(ApiHelper::kGenericError));
        co_return;
    }
    openReview(s, context, image, response->bodyBytes, onBeforeReview, onReviewClosed);
}

void EKycStepThreeNotifier::openReview(CaptureSide s, const BuildContext& context, const QImage& image,
                                       const QByteArray& body, const Callback& onBeforeReview,
                                       const Callback& onReviewClosed) {
    QWidget* review = nullptr;
    try {
        const Json decoded = decodeJsonObject(body);
        if (s == CaptureSide::front) {
            const CaptureFrontResponseModel answer = CaptureFrontResponseModel::fromJson(decoded);
            captureFrontResponseModel_ = answer;
            if (answer.status.toUpper() == QLatin1String("FAIL")) return refuse(s, answer.message);
            review = new EKycStepThreeFrontCameraReview(context, image, answer.data.name, answer.data.pid,
                                                        answer.data.dob);
        } else {
            const CaptureBackResponseModel answer = CaptureBackResponseModel::fromJson(decoded);
            if (answer.status == QLatin1String("FAIL")) return refuse(s, answer.message);
            const QString doe = captureFrontResponseModel_ ? captureFrontResponseModel_->data.doe : QString();
            review = new EKycStepThreeBackCameraReview(context, image, answer.data.issueDate, doe,
                                                       answer.data.issueLoc, answer.data.type);
        }
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
        return refuse(s, QString::fromUtf8(ApiHelper::kGenericError));
    }
    clearCaptured(s);
    setErrorMessage(s, QString());
    setIsError(s, false);
    if (onBeforeReview) onBeforeReview();
    Route* route = context.navigator().push(review);
    if (onReviewClosed) QObject::connect(route, &Route::completed, [onReviewClosed] { onReviewClosed(); });
}

}  // namespace ekyc
