/*
 * Builds a step-four section title by handing the base text widget a bold 14 medium font, left
 * alignment and the app's brand colour, read once here at construction.
 */
#include "step_four/components/EKycStepFourTitleText.h"

#include "components/EKycFonts.h"
#include "helpers/app_config.h"

namespace ekyc {

EKycStepFourTitleText::EKycStepFourTitleText(const QString& text, QWidget* parent)
    : EKycText(text, EKycFonts::font(EKycFonts::kMedium, 14, QFont::Bold), AppConfig::instance().getColor(),
               Qt::AlignLeft, parent) {}

}  // namespace ekyc
