// A lead interrupted at each last step the back end can report picks up on the page that step
// calls for, right after the OTP of a new visit.
#include "FlowFixture.h"

#include "step_four/EKycStepFourNotifier.h"
#include "step_two/EKycStepTwo.h"

using namespace ekyc;
using namespace ekyc::test;

// Shares every walk helper and picture of the flow fixture; only the picture prefix changes.
class ResumeWalk : public FlowFixture {};

// Each case registers a new lead, so the cases do not affect one another. The picture counter is
// not reset, so numbering runs on across cases.
TEST_F(ResumeWalk, EachLastStepResumesOnItsPage) {
    struct Case {
        const char* lastStep;
        bool specialNumber;
        const char* page;
    };
    const Case cases[] = {
        {"1", false, "EKycStepTwo"},
        {"2", true, "EKycStepTwo"},  // a special number is settled again on step two
        {"2", false, "EKycStepThree"},
        {"3-0", false, "EKycStepThree"},
        {"3-1", false, "EKycStepThree"},
        {"3-2", false, "EKycStepThree"},
        {"3-3", false, "EKycStepFourPointOne"},
        {"4-1", false, "EKycStepFourPointTwo"},
        {"4-2", false, "EKycStepFourPointTwo"},
    };
    walkName = QStringLiteral("resume");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lastStep) + (c.specialNumber ? " special" : ""));
        QString phone, pid;
        prepareLead(QString::fromLatin1(c.lastStep), c.specialNumber, phone, pid);
        walkRegistration(phone, pid);
        ASSERT_TRUE(waitForTop(QString::fromLatin1(c.page)));
        // The resumed page must take the OTP page's place, leaving exactly two routes.
        EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", QString::fromLatin1(c.page)})) << "in place of the OTP page";
        if (auto* stepTwo = qobject_cast<EKycStepTwo*>(top())) {
            // Step two reports last step "2" only for a special number and an empty string
            // otherwise.
            EXPECT_EQ(stepTwo->lastStep(), c.specialNumber ? "2" : "");
        }
        const auto& four = holder<EKycStepFourNotifier>();
        ASSERT_TRUE(waitUntil([&] { return !four.isFourPointOneLoading() && !four.isFourPointTwoLoading(); }));
        page(QStringLiteral("after_%1").arg(QString::fromLatin1(c.lastStep)));
        // Returns to step one and empties both fields with select-all and Delete, so the next case
        // types into empty fields.
        navigator().pop();
        ASSERT_TRUE(waitForTop("EKycStepOne"));
        for (const char* field : {"phoneField", "idField"}) {
            typeInto(need(field), {});
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        }
    }
}
