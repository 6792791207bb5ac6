#pragma once
#include "components/EKycPage.h"

class QLabel;

namespace ekyc {

// The introduction of step three: what the customer vouches for by photographing the identity
// document, with the general transaction terms one tap away, and the way to the front capture.
class EKycStepThree : public EKycPage {
    Q_OBJECT
public:
    explicit EKycStepThree(BuildContext context);

    static inline const QString kPageMissing = QStringLiteral("Lỗi không tìm thấy trang web");
    // The general transaction terms (deployment setting EKYC_TERMS_URL).
    static QString termsUrl();
    // Opens the terms in the system's viewer, or says it cannot.
    static void openUrl();

    QLabel* termsParagraph() const { return terms_; }

private:
    QWidget* buildPledges();
    QLabel* terms_ = nullptr;
};

}  // namespace ekyc
