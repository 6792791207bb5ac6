/*
 * Decides which registration page a lead resumes on from its recorded last step, and builds that
 * page. The two routing functions differ only in their first rows, then both fall through to
 * laterStep for steps 2 to 4. The OTP route honours a SPECIAL type and sends an empty step to step
 * two; the account route sends an empty step to step three. screenName and createStepScreen map
 * each StepScreen value to a printed class name and to a newly made widget.
 */
#include "app/StepRouter.h"

#include "step_four/EKycStepFourConfirm.h"
#include "step_four/EKycStepFourPointOne.h"
#include "step_four/EKycStepFourPointTwo.h"
#include "step_three/EKycStepThree.h"
#include "step_three/EKycStepThreeLiveness.h"
#include "step_three/EKycStepThreeLivenessInstruction.h"
#include "step_two/EKycStepTwo.h"
#include "success/EKycSuccess.h"

namespace ekyc {
namespace {

bool isOneOf(const QString& value, std::initializer_list<const char*> options) {
    for (const char* option : options)
        if (value == QLatin1String(option)) return true;
    return false;
}

// The rows both tables share, from a last step that begins with "2" on.
StepTarget laterStep(const QString& lastStep) {
    // Example: "2-5" or "3-1" gives step three. "3-4", "4-3" or "5" reach none of these rows and
    // get the empty target, so the customer stays.
    if (lastStep.startsWith(QLatin1Char('2')) || isOneOf(lastStep, {"3-0", "3-1", "3-2"}))
        return {StepScreen::stepThree, {}};
    if (lastStep == QLatin1String("3-3")) return {StepScreen::stepFourPointOne, {}};
    if (isOneOf(lastStep, {"4-1", "4-2"})) return {StepScreen::stepFourPointTwo, {}};
    return {};
}

}  // namespace

StepTarget routeAfterOtp(const QString& lastStep, const QString& type) {
    // The type is upper-cased and trimmed first, so " special" matches. Only this case carries
    // lastStep on to step two.
    if (type.toUpper().trimmed() == QLatin1String("SPECIAL")) return {StepScreen::stepTwo, lastStep};
    if (lastStep.isEmpty() || lastStep.startsWith(QLatin1Char('1'))) return {StepScreen::stepTwo, {}};
    return laterStep(lastStep);
}

StepTarget routeAfterAccountChoice(const QString& lastStep) {
    // Unlike the OTP route, an empty step here goes on to step three, not back to step two.
    if (lastStep.isEmpty()) return {StepScreen::stepThree, {}};
    if (lastStep.startsWith(QLatin1Char('1'))) return {StepScreen::stepTwo, {}};
    return laterStep(lastStep);
}

QString screenName(StepScreen screen) {
    switch (screen) {
        case StepScreen::none: return {};
        case StepScreen::stepTwo: return QStringLiteral("EKycStepTwo");
        case StepScreen::stepThree: return QStringLiteral("EKycStepThree");
        case StepScreen::livenessInstruction: return QStringLiteral("EKycStepThreeLivenessInstruction");
        case StepScreen::stepThreeLiveness: return QStringLiteral("EKycStepThreeLiveness");
        case StepScreen::stepFourPointOne: return QStringLiteral("EKycStepFourPointOne");
        case StepScreen::stepFourPointTwo: return QStringLiteral("EKycStepFourPointTwo");
        case StepScreen::stepFourConfirm: return QStringLiteral("EKycStepFourConfirm");
    }
    return {};
}

// Each page is made without a parent, so the caller must take it over.
QWidget* createStepScreen(const BuildContext& context, const StepTarget& target) {
    switch (target.screen) {
        case StepScreen::none: return nullptr;
        case StepScreen::stepTwo: return new EKycStepTwo(context, target.lastStep);
        case StepScreen::stepThree: return new EKycStepThree(context);
        case StepScreen::stepFourPointOne: return new EKycStepFourPointOne(context);
        case StepScreen::stepFourPointTwo: return new EKycStepFourPointTwo(context);
        case StepScreen::stepFourConfirm: return new EKycStepFourConfirm(context);
        case StepScreen::livenessInstruction: return new EKycStepThreeLivenessInstruction(context);
        case StepScreen::stepThreeLiveness: return new EKycStepThreeLiveness(context);
    }
    return nullptr;
}

QWidget* createSuccessScreen(const BuildContext& context, const FinishResponseModel& answer) {
    return new EKycSuccess(context, answer);
}

}  // namespace ekyc
