/*
 * Builds the instruction page for the liveness video as a single column: the banner, the step
 * indicator at step 3, the title, an animation, a lead-in line, the two numbered rules and the
 * start prompt. Only the prompt's action leads on, by pushing the video page above this one.
 */
#include "step_three/EKycStepThreeLivenessInstruction.h"

#include <QVBoxLayout>

#include "components/EKycBanner.h"
#include "components/EKycMediumText.h"
#include "components/EKycStepIndicator.h"
#include "platform/AssetImage.h"
#include "platform/Navigator.h"
#include "step_three/EKycStepThreeLiveness.h"
#include "step_three/StartPrompt.h"

namespace ekyc {

EKycStepThreeLivenessInstruction::EKycStepThreeLivenessInstruction(BuildContext context) : EKycPage(context) {
    setObjectName(QStringLiteral("EKycStepThreeLivenessInstruction"));
    QVBoxLayout* page = column();
    page->addWidget(new EKycBanner);
    page->addSpacing(9);
    // The indicator's callback calls close() on this page.
    page->addWidget(new EKycStepIndicator(3, [this] { close(); }));
    page->addSpacing(9);
    auto* title = new EKycMediumText(QStringLiteral("3.3   Quay Video"), 16, QFont::Normal, QFont::StyleNormal,
                                     Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("title"));
    page->addWidget(sideGaps(title));

    auto* animation = new AssetImage(QStringLiteral("assets/images/liveness_instruction.gif"), QSize(300, -1));
    animation->setObjectName(QStringLiteral("animation"));
    page->addWidget(centredRow(animation));
    page->addSpacing(27);

    page->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Để thông tin nhận diện được chính xác bạn vui lòng đảm bảo"),
                                                14, QFont::Normal, QFont::StyleNormal, Qt::AlignHCenter)));
    page->addSpacing(9);
    // Two numbered lines in one text, as a block centred in the column.
    auto* rules = new EKycMediumText(QStringLiteral("1. Nhìn thẳng camera và cử động nhẹ\n"
                                                    "2. Không đeo kính, khẩu trang để đạt kết quả tốt nhất"),
                                     14);
    rules->setObjectName(QStringLiteral("rules"));
    // The rules are centred as a block first, then kept off the column's edges like the other
    // texts.
    page->addWidget(sideGaps(centredRow(rules)));
    page->addSpacing(9);

    // "Nhấn Bắt đầu thực hiện việc xác thực thông tin", the button's name in bold.
    addStartPrompt(page, StartLineBold::buttonName, 24, [this] {
        // The context is read when the button is pressed, so the video page is built with the
        // context this page has at that moment.
        const BuildContext own = this->context();
        own.navigator().push(new EKycStepThreeLiveness(own));
    });
}

}  // namespace ekyc
