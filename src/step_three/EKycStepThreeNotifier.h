#pragma once
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "apis/ApiHelper.h"
#include "apis/models/response/CaptureFrontResponseModel.h"
#include "platform/BuildContext.h"
#include "platform/CameraService.h"
#include "platform/ChangeNotifier.h"
#include "platform/Question.h"

namespace ekyc {

// The two sides of the identity document.
enum class CaptureSide { front, back };

// The identity-document photographs: the crop being uploaded for each side, each side's error
// banner, the upload's busy flag and the last front answer. Uploads write the crop into the private
// temporary folder, send it, and either show the back end's refusal on the capture screen or open
// the review. Lives for the whole run.
class EKycStepThreeNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    bool isCapturedFrontImage() const { return side(CaptureSide::front).isCaptured; }
    // Null when there is none.
    const QImage& capturedFrontImage() const { return side(CaptureSide::front).image; }
    bool isCapturedBackImage() const { return side(CaptureSide::back).isCaptured; }
    const QImage& capturedBackImage() const { return side(CaptureSide::back).image; }
    const QString& captureFrontCameraErrorMessage() const { return side(CaptureSide::front).errorMessage; }
    bool isCaptureFrontCameraError() const { return side(CaptureSide::front).isError; }
    const QString& captureBackCameraErrorMessage() const { return side(CaptureSide::back).errorMessage; }
    bool isCaptureBackCameraError() const { return side(CaptureSide::back).isError; }
    bool isLoading() const { return isLoading_; }
    const std::optional<CaptureFrontResponseModel>& captureFrontResponseModel() const {
        return captureFrontResponseModel_;
    }

    // The same, by side.
    bool isCaptured(CaptureSide s) const { return side(s).isCaptured; }
    const QImage& capturedImage(CaptureSide s) const { return side(s).image; }
    bool isError(CaptureSide s) const { return side(s).isError; }
    const QString& errorMessage(CaptureSide s) const { return side(s).errorMessage; }

    void setIsLoading(bool value);
    // Another lead has started: no side is captured or refused, no front answer is kept, and uploads
    // still running for the last lead are dropped when they answer.
    void forgetLead();
    void setCapturedFrontImage(const QImage& image) { setCaptured(CaptureSide::front, image); }
    void clearCapturedFrontImage() { clearCaptured(CaptureSide::front); }
    void setIsCapturedFrontImage() { lowerCaptured(CaptureSide::front); }
    void setCapturedBackImage(const QImage& image) { setCaptured(CaptureSide::back, image); }
    void clearCapturedBackImage() { clearCaptured(CaptureSide::back); }
    void setIsCapturedBackImage() { lowerCaptured(CaptureSide::back); }
    void setIsCaptureFrontCameraError(bool value) { setIsError(CaptureSide::front, value); }
    void setCaptureFrontCameraErrorMessage(const QString& text) { setErrorMessage(CaptureSide::front, text); }
    void setIsCaptureBackCameraError(bool value) { setIsError(CaptureSide::back, value); }
    void setCaptureBackCameraErrorMessage(const QString& text) { setErrorMessage(CaptureSide::back, text); }
    // The frame about to be examined; only notifies.
    void setWeNDACameraImage(const CameraFrame& frame);

    void setCaptured(CaptureSide s, const QImage& image);
    void clearCaptured(CaptureSide s);
    void lowerCaptured(CaptureSide s);
    void setIsError(CaptureSide s, bool value);
    void setErrorMessage(CaptureSide s, const QString& text);

    // Encodes the accepted crop, uploads it and shows the answer: the refusal in the side's banner, or,
    // after `onBeforeReview`, the review page; `onReviewClosed` runs when that page is closed. Only a 200
    // answer can open the review: any other status is a refusal with the server's message when its body
    // carries one, else the generic one, as is a failed upload. `context` acts for the capture screen:
    // once it is gone the answer is dropped, and so is the answer of an upload that a later one of the
    // same side has replaced. The busy state belongs to the upload started last, of either side: only
    // its end lowers it. The file is deleted after.
    QCoro::Task<void> uploadImageFront(BuildContext context, QImage image, Callback onBeforeReview,
                                       Callback onReviewClosed);
    QCoro::Task<void> uploadImageBack(BuildContext context, QImage image, Callback onBeforeReview,
                                      Callback onReviewClosed);
    QCoro::Task<void> upload(CaptureSide side, BuildContext context, QImage image, Callback onBeforeReview,
                             Callback onReviewClosed);

    // JPEG at quality 100.
    static QByteArray encodeJpeg(const QImage& image);

private:
    struct SideState {
        bool isCaptured = false;
        QImage image;
        QString errorMessage;
        bool isError = false;
    };
    const SideState& side(CaptureSide s) const { return sides_[static_cast<int>(s)]; }
    SideState& side(CaptureSide s) { return sides_[static_cast<int>(s)]; }
    void refuse(CaptureSide s, const QString& message);
    void showAnswer(CaptureSide s, const BuildContext& context, const QImage& image, const ApiResponse& response,
                    const Callback& onBeforeReview, const Callback& onReviewClosed);

    SideState sides_[2];
    // Each side's latest upload, which the side's flags belong to; asked again by each upload of the
    // side and by another lead.
    Question sideUploads_[2];
    bool isLoading_ = false;
    // The upload the busy state belongs to: the latest of either side.
    Question busyUpload_;
    std::optional<CaptureFrontResponseModel> captureFrontResponseModel_;
};

}  // namespace ekyc
