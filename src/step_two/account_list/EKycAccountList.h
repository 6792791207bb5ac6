#pragma once
#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "platform/BuildContext.h"
#include "step_two/account_list/EKycAccountListModel.h"

namespace ekyc {

// The select button of an offer row: the spinner while its selection runs, otherwise a small
// rounded button in the brand colour (grey and inert while another selection runs).
class EKycAccountListButton : public QAbstractButton {
    Q_OBJECT
public:
    EKycAccountListButton(const QString& text, bool isEnabled, bool loading, std::function<void()> onPressed,
                          QWidget* parent = nullptr);

    bool isActionEnabled() const { return isEnabled_; }
    bool loading() const { return loading_; }
    void setState(bool isEnabled, bool loading);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isEnabled_;
    bool loading_;
    QWidget* spinner_ = nullptr;
};

// The table of offered numbers of the chosen length: a header, then one row per offer with its
// fee, its branch fee struck through and a select button. Nothing at all while there are no offers.
// The rows follow the holder: they are made anew when the offers or the chosen length change, and
// their buttons follow the selection under way.
class EKycAccountList : public QWidget {
    Q_OBJECT
public:
    explicit EKycAccountList(BuildContext context, QWidget* parent = nullptr);

    void refresh();

    // The fee as shown: "Miễn phí" for "0", otherwise grouped by thousands with spaces and " VND".
    static QString feeText(const QString& fee);
    // The branch fee as shown: always the amount (so "0" gives "0 VND").
    static QString offlineFeeText(const QString& fee);

private:
    void makeTable(const std::vector<EKycAccountListModel>& offers, int length);

    BuildContext context_;
    std::vector<EKycAccountListModel> shownOffers_;
    int shownLength_ = -1;
    QWidget* table_ = nullptr;
    std::vector<std::pair<QString, EKycAccountListButton*>> buttons_;
};

}  // namespace ekyc
