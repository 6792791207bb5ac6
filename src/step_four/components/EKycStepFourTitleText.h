#pragma once
#include "components/EKycMediumText.h"

namespace ekyc {

// A section title of step four: the text in the brand colour, 14, bold, from the start.
class EKycStepFourTitleText : public EKycText {
    Q_OBJECT
public:
    explicit EKycStepFourTitleText(const QString& text, QWidget* parent = nullptr);
};

}  // namespace ekyc
