#pragma once
#include <QPointer>
#include <QString>

#include "components/EKycPage.h"
#include "utils/Debouncer.h"

namespace ekyc {

class EKycButtonAction;
class EKycCheckedButtons;
class EKycChooseAddress;
class EKycChooseAddressLoading;
class EKycChooseBranch;
class EKycEditText;
class EKycFieldError;
class EKycMultipleCards;
class EKycOpenVirtualCard;
class EKycStepFourNotifier;
class EKycStepFourTitleContentWithDot;
class EKycText;
class LoadingOverlay;

// Screen 4.2, the services: the new account and its fees, the online-banking package with its user
// name and e-mail, the debit card (which card, a virtual card, delivery to the current address or
// collection at a branch), a branch for transactions and a referrer code. Its data and rules are the
// step-four holder's; the page writes the customer's entries into the holder's 4.2 request.
class EKycStepFourPointTwo : public EKycPage {
    Q_OBJECT
public:
    explicit EKycStepFourPointTwo(BuildContext context, QWidget* parent = nullptr);
    ~EKycStepFourPointTwo() override;

    static inline const QString kTitle = QStringLiteral("4.2   Xác nhận dịch vụ");
    // The referrer is looked up this long after the referrer field last lost the focus.
    static constexpr int kReferrerDelayMs = 700;

    // The account-opening fee as shown: "Miễn phí" for none, else the amount grouped by thousands
    // with blanks and followed by its currency; a fee that is not a number shows as sent.
    static QString feeText(const QString& fee, const QString& currency);

    EKycChooseAddress* deliveryAddress() const { return address_; }
    EKycChooseBranch* branchChooser() const { return branch_; }
    EKycOpenVirtualCard* virtualCard() const { return virtualCard_; }
    // The multiple-offer picker, while several offers are shown (else null).
    EKycMultipleCards* multipleCards() const;
    bool isReferrerLookupPending() const { return referrerLookup_.isPending(); }

protected:
    void refresh() override;

private:
    EKycStepFourNotifier& holder() const;
    QWidget* buildAppBar();
    void buildAccountSection();
    void buildOnlineBankingSection();
    void buildCardSection();
    void buildDeliverySection();
    void buildReferrerSection();
    // Fields and choosers take what a new load brought.
    void showLoadedData();
    void refreshCardPicker();
    void refreshDelivery(bool loaded);
    void onBack();
    void coverWhileLoading(bool loading);

    QString baseUrl_;
    Debouncer referrerLookup_{kReferrerDelayMs};
    bool showsLoadedData_ = false;
    bool covering_ = false;
    QPointer<LoadingOverlay> overlay_;

    EKycText* loadError_ = nullptr;
    EKycStepFourTitleContentWithDot* account_ = nullptr;
    QWidget* feeRow_ = nullptr;
    EKycStepFourTitleContentWithDot* fee_ = nullptr;
    QWidget* packageDetail_ = nullptr;
    EKycEditText* userName_ = nullptr;
    EKycEditText* email_ = nullptr;

    EKycCheckedButtons* cardQuestion_ = nullptr;
    QWidget* cardError_ = nullptr;
    EKycText* cardErrorText_ = nullptr;
    QWidget* nameInCardRow_ = nullptr;
    EKycStepFourTitleContentWithDot* nameInCard_ = nullptr;
    QWidget* gapBeforePicker_ = nullptr;
    QWidget* pickerSlot_ = nullptr;
    QWidget* picker_ = nullptr;  // the multiple or single offer picker of the shown offers
    QWidget* pickerSpinner_ = nullptr;
    EKycText* offersError_ = nullptr;
    QByteArray shownOffers_;
    QWidget* gapBeforeVirtualCard_ = nullptr;
    EKycOpenVirtualCard* virtualCard_ = nullptr;

    QWidget* delivery_ = nullptr;
    EKycCheckedButtons* deliveryChoice_ = nullptr;
    QWidget* addressArea_ = nullptr;
    EKycChooseAddress* address_ = nullptr;
    EKycChooseAddressLoading* addressLoading_ = nullptr;
    QWidget* branchTitleAfterAddress_ = nullptr;
    QWidget* branchTitleAlone_ = nullptr;
    QWidget* branchRow_ = nullptr;
    EKycChooseBranch* branch_ = nullptr;
    QWidget* gapAfterBranch_ = nullptr;

    EKycEditText* referrer_ = nullptr;
    EKycText* referrerName_ = nullptr;
    EKycFieldError* referrerError_ = nullptr;
    EKycButtonAction* submit_ = nullptr;
};

}  // namespace ekyc
