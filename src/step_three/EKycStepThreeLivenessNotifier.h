#pragma once
#include <QString>

#include "platform/ChangeNotifier.h"

namespace ekyc {

// The record button and the message line of the liveness video page. Lives for the whole run, so a
// new video page shows what the last one left until its first reset.
class EKycStepThreeLivenessNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    // Values of saptureButtonState (3 is not used).
    static constexpr int kNotReady = 0;    // no valid face yet
    static constexpr int kReady = 1;       // a single valid face: the record button works
    static constexpr int kRecording = 2;   // the countdown runs
    static constexpr int kProcessing = 4;  // the video is being uploaded

    int saptureButtonState() const { return saptureButtonState_; }
    const QString& livenessMessage() const { return livenessMessage_; }

    void setSaptureButtonState(int value);
    void setLivenessMessage(const QString& value);
    // Not ready, no message.
    void clearData();

private:
    int saptureButtonState_ = kNotReady;
    QString livenessMessage_;
};

}  // namespace ekyc
