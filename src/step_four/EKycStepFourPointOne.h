#pragma once
#include <QPointer>

#include "components/EKycPage.h"

class QLabel;

namespace ekyc {

class EKycButtonAction;
class EKycCheckBoxRow;
class EKycCheckedButtons;
class EKycChooseAddress;
class EKycChooseAddressLoading;
class EKycDropDownButton;
class LoadingOverlay;

// Screen 4.1, the personal details: gender, whether the customer is a United States person, the
// permanent address read from the identity document, the current address (or the permanent one
// again) and the purpose of the account. Its data and rules are the step-four holder's. It loads
// when it opens and again whenever the app returns to the foreground while it is the top page.
class EKycStepFourPointOne : public EKycPage {
    Q_OBJECT
public:
    explicit EKycStepFourPointOne(BuildContext context, QWidget* parent = nullptr);
    ~EKycStepFourPointOne() override;

    static inline const QString kTitle = QStringLiteral("4.1   Thông tin bổ sung");

    EKycChooseAddress* permanentAddress() const { return permanent_; }
    EKycChooseAddress* currentAddress() const { return current_; }

    // The app's life cycle: back in the foreground, the screen reloads (only as the top page).
    void didChangeAppLifecycleState(Qt::ApplicationState state);

protected:
    void refresh() override;

private:
    void build();
    QWidget* buildPersonalSection();
    QWidget* buildAddressSection();
    QWidget* buildPurposeSection();
    void onBack();
    void reload();
    // Shows the global loading cover while this screen's load runs, and only then.
    void coverWhileLoading(bool loading);

    QWidget* loadError_ = nullptr;
    QWidget* form_ = nullptr;
    EKycCheckedButtons* gender_ = nullptr;
    QWidget* genderError_ = nullptr;
    EKycCheckedButtons* usPerson_ = nullptr;
    EKycChooseAddress* permanent_ = nullptr;
    EKycChooseAddressLoading* permanentLoading_ = nullptr;
    EKycCheckBoxRow* useResidential_ = nullptr;
    QWidget* currentSection_ = nullptr;
    EKycChooseAddress* current_ = nullptr;
    EKycChooseAddressLoading* currentLoading_ = nullptr;
    EKycDropDownButton* purpose_ = nullptr;
    EKycButtonAction* submit_ = nullptr;
    // The choosers show the codes of the data they were given; a new load gives them again.
    bool addressesShown_ = false;
    // The window's cover, while this screen shows it (the window may go first at the end of a run).
    QPointer<LoadingOverlay> cover_;
};

}  // namespace ekyc
