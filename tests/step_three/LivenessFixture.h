#pragma once
// The liveness step on screen: the capture fixture's module and back end, with virtual cameras filming
// the drawn face pictures, a lead whose identity document the back end has read, and the instruction
// page open. Page timers run ten times faster.
#include "CaptureFixture.h"
#include "step_three/EKycStepThreeLiveness.h"
#include "step_three/EKycStepThreeLivenessNotifier.h"

namespace ekyc::test {

// The face samples, in the folder's order.
enum FaceSample { kFace, kFarAway, kTwoFaces, kNoFace, kMask, kSunglasses, kCovered, kTurnedLeft, kTurnedRight, kTurningVideo };

// The message line once one face is in the oval and the record button can be pressed.
inline const QString kReadyMessage = QStringLiteral("Vui lòng ấn nút quay");

// The face samples' files, in name order.
QStringList faceSamples();

// A camera controller that films through another one; a test overrides a step to hold or break it.
class PassThroughController : public CameraController {
public:
    explicit PassThroughController(std::shared_ptr<CameraController> inner);
    void paintPreview(QPainter& painter, const QRectF& target) const override;

protected:
    // Each frame the inner camera films, handed on as it comes.
    virtual void handOn(const CameraFrame& frame) { deliverFrame(frame); }

    QCoro::Task<QSize> open() override;
    QCoro::Task<void> close() override;
    QCoro::Task<void> beginRecording(QString path) override;
    QCoro::Task<QString> endRecording() override;

    std::shared_ptr<CameraController> inner_;
};

class LivenessFixture : public CaptureFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the module with `cameras` virtual cameras filming `scene` (the face samples when empty),
    // has the identity document read, and opens the instruction page.
    void startLiveness(int cameras = 2, QStringList scene = {});
    void startLivenessWith(CameraService& service, VirtualScene* filmed = nullptr);
    // Has the identity document read and opens the instruction page over step three.
    void openInstruction();
    // From the instruction page to the video page with its camera streaming and its face check ready.
    EKycStepThreeLiveness* openVideoPage();

    // The topmost video page, whatever dialogs stand above it.
    EKycStepThreeLiveness* page() const;
    EKycStepThreeLivenessNotifier& liveness() { return context().read<EKycStepThreeLivenessNotifier>(); }
    // Waits until the top video page's camera is open and streaming.
    bool waitForCamera(int ms = 8000);
    // Holds up a sample and waits until the page has seen it for a few frames.
    void show(FaceSample sample);
    // Waits for the record button's state and the message line.
    bool waitForState(int state, const QString& message, int ms = 8000);
    // Presses the record button.
    void record();
    // Waits for the page's upload to be answered and for what follows (a dialog or the next page).
    bool waitForRecordingToEnd(int ms = 15000);
    QString dialogText(const QString& key) const;
    QWidget* dialog(const QString& key) const;
    void tapDialogButton(const QString& key, const QString& text);
    void scriptLiveness(int status, const std::string& body, int times = 1, int delayMs = 0);
    // The liveness uploads the back end received.
    std::vector<nlohmann::json> livenessUploads() const { return requestsTo(kLivenessPath); }
    // Recordings still in the private temporary folder.
    QStringList leftoverVideos() const;

    static inline const std::string kLivenessPath = "user-api/lead-auth/private/api/pid/liveness";
};

std::string livenessEnvelope(const char* status, const char* message);

}  // namespace ekyc::test
