#pragma once
#include <QString>
#include <QWidget>

#include "apis/models/response/FinishResponseModel.h"
#include "platform/BuildContext.h"

namespace ekyc {

// The screens the registration road leads on to.
enum class StepScreen {
    none,              // stay where the customer is
    stepTwo,           // EKycStepTwo, the account-number choice
    stepThree,         // EKycStepThree, the identity-document introduction
    livenessInstruction,  // EKycStepThreeLivenessInstruction, after the back of the document
    stepThreeLiveness, // EKycStepThreeLiveness, the liveness video
    stepFourPointOne,  // EKycStepFourPointOne, the personal details
    stepFourPointTwo,  // EKycStepFourPointTwo, the services
    stepFourConfirm,   // EKycStepFourConfirm, the declarations and terms before the final OTP
};

struct StepTarget {
    StepScreen screen = StepScreen::none;
    QString lastStep;  // given to EKycStepTwo
    bool operator==(const StepTarget&) const = default;
};

// Where a lead resumes after the step-one OTP confirmation (the page replaces the OTP screen).
StepTarget routeAfterOtp(const QString& lastStep, const QString& type);
// Where the lead goes once its account number is settled (the page is pushed over step two).
StepTarget routeAfterAccountChoice(const QString& lastStep);

// The class name of a screen, as printed.
QString screenName(StepScreen screen);

// The page of a target; null for StepScreen::none.
QWidget* createStepScreen(const BuildContext& context, const StepTarget& target);
// The success screen, which only the final answer opens.
QWidget* createSuccessScreen(const BuildContext& context, const FinishResponseModel& answer);

}  // namespace ekyc
