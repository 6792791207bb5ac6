/*
 * Keeps each side's capture state and runs the document uploads. An upload encodes the crop, marks
 * the side captured, writes the file into the temporary folder and sends it while the capture
 * screen is shown. showAnswer then decodes the body and either refuses (drops the crop, sets the
 * banner) or clears the side's error and pushes the review page. Per-side and shared Question
 * tokens decide whether a running upload still owns the side's flags and the spinner. A ScopeExit
 * does the cleanup however the coroutine ends, and every setter notifies listeners.
 */
#include "step_three/EKycStepThreeNotifier.h"

#include <QBuffer>
#include <QFile>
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
    // Appended to the temporary folder's path.
    const char* file;
    // The API path the file is sent to.
    const char* path;
    // The name the file is sent under.
    const char* name;
};
// Indexed by the CaptureSide's value, so front (0) must stay first and back (1) second.
const SideUpload kUploads[] = {
    {"/front.jpg", "user-api/lead-auth/private/api/pid/front", "front"},
    {"/back.jpg", "user-api/lead-auth/private/api/pid/back", "back"},
};

// Throws if opening, a full write or the flush fails; upload catches it as a std::exception and
// ends with the generic refusal.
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

// Asking each Question again makes every running upload's saved Asking stale, so their answers and
// cleanup leave the new lead's flags alone.
void EKycStepThreeNotifier::forgetLead() {
    for (SideState& state : sides_) state = SideState{};
    for (Question& uploads : sideUploads_) uploads.askAgain();
    busyUpload_.askAgain();
    isLoading_ = false;
    captureFrontResponseModel_.reset();
    notifyListeners();
}

// The frame itself is ignored.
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

// Unlike clearCaptured, keeps the image, so capturedImage stays non-null.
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

// Three notifications, in this order: the crop goes, the message is set, then the flag is raised.
void EKycStepThreeNotifier::refuse(CaptureSide s, const QString& message) {
    clearCaptured(s);
    setErrorMessage(s, message);
    setIsError(s, true);
}

QCoro::Task<void> EKycStepThreeNotifier::upload(CaptureSide s, BuildContext context, QImage image,
                                               Callback onBeforeReview, Callback onReviewClosed) {
    // Whether this upload still owns the side's flags: a later one of the same side takes them over.
    const Question::Asking latest = sideUploads_[static_cast<int>(s)].askAgain();
    // Taken by both sides, so a back upload started during a front one takes the spinner over.
    const Question::Asking busy = busyUpload_.askAgain();
    const SideUpload& target = kUploads[static_cast<int>(s)];
    // Stays empty until the write is attempted, so a failure before that leaves nothing to remove.
    QString file;
    // However the upload ends (also when its screen is gone): the photo goes; unless a later upload of
    // the side runs, the crop leaves the window; unless a later upload of either side runs, the spinner
    // stops.
    const ScopeExit done([this, s, latest, busy, &file] {
        if (!file.isEmpty()) QFile::remove(file);
        if (!latest.isCurrent()) return;
        // The check avoids a second notification when showAnswer has already cleared the crop.
        if (isCaptured(s)) clearCaptured(s);
        if (busy.isCurrent() && isLoading()) setIsLoading(false);
    });
    setIsLoading(true);
    std::optional<ApiResponse> response;
    try {
        const QByteArray jpeg = encodeJpeg(image);
        // Only after encoding succeeds, so a picture that cannot be encoded is never shown as
        // captured.
        setCaptured(s, image);
        QCoro::Task<QString> lookup = TemporaryDirectory::getTemporaryDirectory();
        const QString folder = co_await std::move(lookup);
        // A later upload of this side started while the folder was looked up: this one stops
        // before writing, and the ScopeExit leaves the flags to that upload.
        if (!latest.isCurrent()) co_return;
        file = folder + QString::fromLatin1(target.file);
        writeFile(file, jpeg);
        const QString path = QString::fromLatin1(target.path);
        const QString name = QString::fromLatin1(target.name);
        QCoro::Task<ApiResponse> request =
            whileShown(context.askingFor(latest), [&] { return ApiHelper().upload(path, file, name); });
        ApiResponse answer = co_await std::move(request);
        response = std::move(answer);
    } catch (const ScreenGone&) {
        co_return;
    } catch (const std::exception& e) {
        // Encoding, writing and request errors only print here; `response` stays empty and becomes
        // the generic refusal below.
        Console::print(QString::fromUtf8(e.what()));
    }
    // Checked again because the request was awaited.
    if (!latest.isCurrent() || !context.isShown()) co_return;
    if (!response) {
        refuse(s, QString::fromUtf8(ApiHelper::kGenericError));
        co_return;
    }
    showAnswer(s, context, image, *response, onBeforeReview, onReviewClosed);
}

namespace {

// Case-insensitive, so "fail" and "Fail" also match; any other status, the empty one included,
// passes.
bool isFail(const QString& status) { return status.compare(QLatin1String("FAIL"), Qt::CaseInsensitive) == 0; }

}  // namespace

void EKycStepThreeNotifier::showAnswer(CaptureSide s, const BuildContext& context, const QImage& image,
                                       const ApiResponse& response, const Callback& onBeforeReview,
                                       const Callback& onReviewClosed) {
    const QString generic = QString::fromUtf8(ApiHelper::kGenericError);
    // Any other code, 201 included, is a refusal.
    const bool accepted = response.statusCode == 200;
    QWidget* review = nullptr;
    try {
        // A body that is not a JSON object throws, and the catch below refuses with the generic
        // message, even on a 200.
        const Json decoded = decodeJsonObject(response.bodyBytes);
        if (s == CaptureSide::front) {
            const CaptureFrontResponseModel answer = CaptureFrontResponseModel::fromJson(decoded);
            // Only a document the back end has read is kept for the back review.
            if (accepted) captureFrontResponseModel_ = answer;
            if (!accepted) return refuse(s, answer.message.isEmpty() ? generic : answer.message);
            if (isFail(answer.status)) return refuse(s, answer.message);
            review = new EKycStepThreeFrontCameraReview(context, image, answer.data.name, answer.data.pid,
                                                        answer.data.dob);
        } else {
            const CaptureBackResponseModel answer = CaptureBackResponseModel::fromJson(decoded);
            if (!accepted) return refuse(s, answer.message.isEmpty() ? generic : answer.message);
            if (isFail(answer.status)) return refuse(s, answer.message);
            // With no kept front answer, the back review gets an empty expiry date.
            const QString doe = captureFrontResponseModel_ ? captureFrontResponseModel_->data.doe : QString();
            review = new EKycStepThreeBackCameraReview(context, image, answer.data.issueDate, doe,
                                                       answer.data.issueLoc, answer.data.type);
        }
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
        return refuse(s, generic);
    }
    // Clears the crop and the banner first, so the capture screen is clean before the review
    // opens.
    clearCaptured(s);
    setErrorMessage(s, QString());
    setIsError(s, false);
    // Runs before the push, so the caller acts while the capture screen is still on top.
    if (onBeforeReview) onBeforeReview();
    Route* route = context.navigator().push(review);
    // The callback is copied into the connection and runs when the review's route completes.
    if (onReviewClosed) QObject::connect(route, &Route::completed, [onReviewClosed] { onReviewClosed(); });
}

}  // namespace ekyc
