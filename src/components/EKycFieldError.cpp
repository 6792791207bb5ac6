/*
 * Red error line tied to a text box: it registers with the box when built, unregisters when
 * destroyed, and tells the box after each setError() so the border can follow. The QPointer turns
 * null if the box goes first.
 */
#include "components/EKycFieldError.h"

#include "components/EKycColors.h"
#include "components/EKycFonts.h"

namespace ekyc {

EKycFieldError::EKycFieldError(EKycTextInput* field, QWidget* parent, int gapAbove)
    : EKycText(QString(), EKycFonts::font(EKycFonts::kMedium, 12), colors::color(colors::kError), Qt::AlignLeft, parent),
      field_(field) {
    QMargins margins = contentsMargins();
    // gapAbove adds to the top margin only.
    margins.setTop(margins.top() + gapAbove);
    setContentsMargins(margins);
    setVisible(false);
    field_->addErrorLine(this);
}

EKycFieldError::~EKycFieldError() {
    if (field_) field_->removeErrorLine(this);
}

void EKycFieldError::setError(const QString& text) {
    if (text != this->text()) setText(text);
    setVisible(!text.isEmpty());
    if (field_) field_->errorLinesChanged();
}

}  // namespace ekyc
