#pragma once
#include <QPointer>

#include "components/EKycMediumText.h"
#include "components/EKycTextInput.h"

namespace ekyc {

// The red line (FFE10700, 12, "svn_gilroy_medium") that tells what is wrong with a text box. It is the
// only way a box shows an error: while the line shows one, the box's border is red, with the focus or
// without. Empty text hides the line. `gapAbove` is room it keeps above its text while shown.
class EKycFieldError : public EKycText {
    Q_OBJECT
public:
    // `parent` is needed: a line shown without one would be a window of its own.
    EKycFieldError(EKycTextInput* field, QWidget* parent, int gapAbove = 0);
    ~EKycFieldError() override;

    // Empty: no error.
    void setError(const QString& text);
    bool showsError() const { return !text().isEmpty(); }

private:
    QPointer<EKycTextInput> field_;
};

}  // namespace ekyc
