// Which screen the registration road opens next, for each last step and lead type.
#include <gtest/gtest.h>

#include "app/StepRouter.h"
#include "support/TestSupport.h"

using namespace ekyc;

namespace ekyc {
// gtest calls this when printing a StepTarget in a failure message, for example <screen
// name>("3-3"), or none("") when there is no screen.
void PrintTo(const StepTarget& t, std::ostream* os) {
    *os << (t.screen == StepScreen::none ? "none" : screenName(t.screen).toStdString()) << "(\""
        << t.lastStep.toStdString() << "\")";
}
}  // namespace ekyc

namespace {

// An empty {} for expected means a default-constructed StepTarget.
struct Case {
    const char* lastStep;
    const char* type;
    StepTarget expected;
};

}  // namespace

// The table shows the type matched after trimming and without regard to case (" special ",
// "Special" and "SPECIAL" all count, "specials" does not). A special lead returns to step two
// carrying its last step. Other leads go by the step's major number: "", "1" and "1-x" lead to
// step two; "2", "2-x" and "3-0" to "3-2" lead to three; "3-3" leads to 4.1; "4-1" and "4-2" lead
// to 4.2; anything else yields no target.
TEST(StepRouter, AfterTheOtpConfirmationTheLeadResumesByItsLastStepAndType) {
    const Case cases[] = {
        {"", "NORMAL", {StepScreen::stepTwo, ""}},
        {"1", "NORMAL", {StepScreen::stepTwo, ""}},
        {"1-7", "", {StepScreen::stepTwo, ""}},
        {"2", "NORMAL", {StepScreen::stepThree, ""}},
        {"2-9", "NORMAL", {StepScreen::stepThree, ""}},
        {"3-0", "", {StepScreen::stepThree, ""}},
        {"3-1", "", {StepScreen::stepThree, ""}},
        {"3-2", "", {StepScreen::stepThree, ""}},
        {"3-3", "NORMAL", {StepScreen::stepFourPointOne, ""}},
        {"4-1", "", {StepScreen::stepFourPointTwo, ""}},
        {"4-2", "", {StepScreen::stepFourPointTwo, ""}},
        {"3-5", "", {}},
        {"4-3", "", {}},
        {"3", "", {}},
        {"5", "", {}},
        {"x", "", {}},
        // A special-number lead goes back to the account-number choice with its last step.
        {"3-3", " special ", {StepScreen::stepTwo, "3-3"}},
        {"4-3", "Special", {StepScreen::stepTwo, "4-3"}},
        {"", "SPECIAL", {StepScreen::stepTwo, ""}},
        {"3-3", "specials", {StepScreen::stepFourPointOne, ""}},
    };
    for (const Case& c : cases) {
        // Labels each failure with "lastStep / type", so the failing row can be found in the
        // table.
        SCOPED_TRACE(std::string(c.lastStep) + " / " + c.type);
        EXPECT_EQ(routeAfterOtp(QString::fromUtf8(c.lastStep), QString::fromUtf8(c.type)), c.expected);
    }
}

// This routing takes no lead type. It differs from routeAfterOtp only in that an empty last step
// leads to step three rather than step two.
TEST(StepRouter, OnceTheAccountNumberIsSettledAnEmptyLastStepLeadsToStepThree) {
    const Case cases[] = {
        {"", "", {StepScreen::stepThree, ""}},
        {"1", "", {StepScreen::stepTwo, ""}},
        {"1-2", "", {StepScreen::stepTwo, ""}},
        {"2", "", {StepScreen::stepThree, ""}},
        {"2-4", "", {StepScreen::stepThree, ""}},
        {"3-0", "", {StepScreen::stepThree, ""}},
        {"3-2", "", {StepScreen::stepThree, ""}},
        {"3-3", "", {StepScreen::stepFourPointOne, ""}},
        {"4-1", "", {StepScreen::stepFourPointTwo, ""}},
        {"4-2", "", {StepScreen::stepFourPointTwo, ""}},
        {"3-4", "", {}},
        {"4-3", "", {}},
        {"9", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastStep);
        EXPECT_EQ(routeAfterAccountChoice(QString::fromUtf8(c.lastStep)), c.expected);
    }
}

