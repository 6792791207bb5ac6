#pragma once
#include <QString>

#include "components/EKycPage.h"

namespace ekyc {

class EKycButtonAction;
class EKycLinkText;

// The declarations and terms before the final OTP: links to the three terms documents and to the
// contract, "Xác nhận" (the final OTP request) and "Hủy" (back to the services).
class EKycStepFourConfirm : public EKycPage {
    Q_OBJECT
public:
    explicit EKycStepFourConfirm(BuildContext context, QWidget* parent = nullptr);

    // The terms documents by link name ("payment", "debitCard", "eBanking").
    static QString documentUrl(const QString& link);

protected:
    void refresh() override;

private:
    QWidget* buildCard();
    void onLink(const QString& link);
    void onConfirm();
    void onCancel();
    static void openUrl(const QString& url);

    std::vector<EKycLinkText*> paragraphs_;
    EKycButtonAction* confirm_ = nullptr;
};

}  // namespace ekyc
