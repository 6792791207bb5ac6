#pragma once
#include <QColor>
#include <QString>
#include <vector>
#include <qcoro/qcorotask.h>

#include "apis/models/response/FinishResponseModel.h"
#include "components/EKycPage.h"

namespace ekyc {

// The last page: the opened account and the services registered, the success event, the user guide,
// and the hand-over of the final answer to the host on channel "success".
class EKycSuccess : public EKycPage {
    Q_OBJECT
public:
    EKycSuccess(BuildContext context, FinishResponseModel finishResponseModel, QWidget* parent = nullptr);

    const FinishResponseModel& finishResponseModel() const { return finishResponseModel_; }

    // One line of the summary box: a label and value row, or a dashed separator.
    struct SummaryLine {
        enum Kind { row, separator, gapOnly } kind = row;
        QString label;
        QString value;
        QColor valueColor;
    };
    // The lines of the summary for `data`, in order; each is followed by a 16-px gap.
    static std::vector<SummaryLine> summaryLines(const FinishResponseModel::Data& data);

private:
    QWidget* buildSummary();
    void loadBaseUrl();
    void logEventFrom41();
    void openSupportLink();
    QCoro::Task<void> successReturn();

    FinishResponseModel finishResponseModel_;
    QString baseUrl_;
    bool isBaseUrlLoaded_ = false;
};

}  // namespace ekyc
