#pragma once
#include <QImage>
#include <QString>

#include "components/EKycPage.h"

class QVBoxLayout;

namespace ekyc {

// A photographed side of the identity document as the back end read it: the crop that was sent, the
// recognised values and the two ways on: "Chụp lại" (back to the capture screen, whose camera reopens)
// and "Tiếp tục". The values are shown as sent.
class EKycStepThreeCameraReview : public EKycPage {
    Q_OBJECT
protected:
    EKycStepThreeCameraReview(BuildContext context, const QImage& image, const QString& title);
    // The information card's column, for the subclasses' rows.
    QVBoxLayout* card() const { return card_; }
    void addRow(const QString& label, const QString& value);
    void addSeparator();
    // Adds the note and the two buttons below the card.
    void finish();
    virtual void onRetake() = 0;
    virtual void onContinue() = 0;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* body_;
    QVBoxLayout* card_;
};

class EKycStepThreeFrontCameraReview : public EKycStepThreeCameraReview {
    Q_OBJECT
public:
    EKycStepThreeFrontCameraReview(BuildContext context, const QImage& image, const QString& name, const QString& pid,
                                   const QString& dob);

protected:
    void onRetake() override;
    void onContinue() override;
};

class EKycStepThreeBackCameraReview : public EKycStepThreeCameraReview {
    Q_OBJECT
public:
    // `type` "old_back" (an old identity card) has no expiry date.
    EKycStepThreeBackCameraReview(BuildContext context, const QImage& image, const QString& issueDate,
                                  const QString& doe, const QString& issueLoc, const QString& type);

protected:
    void onRetake() override;
    void onContinue() override;
};

}  // namespace ekyc
