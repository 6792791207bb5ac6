/*
 * Appends step three's closing prompt to a column. The prompt is a wrapped, centred rich-text line
 * in which "Bắt đầu" is always bold and the rest of the sentence is bold only for
 * buttonNameAndRest. It is followed by the given gap, the "Bắt đầu" button calling onStart, and a
 * fixed 16-px gap.
 */
#include "step_three/StartPrompt.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/EKycButtonAction.h"
#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycPage.h"

namespace ekyc {

void addStartPrompt(QVBoxLayout* column, StartLineBold bold, int gapToButton, std::function<void()> onStart) {
    auto* press = new QLabel;
    press->setObjectName(QStringLiteral("pressToStart"));
    press->setTextFormat(Qt::RichText);
    press->setWordWrap(true);
    press->setAlignment(Qt::AlignHCenter);
    press->setFont(EKycFonts::font(EKycFonts::kMedium, 14));
    // The bold face of the label's own family: a family named in rich text would bypass its fallback.
    const QString inBold = QStringLiteral("<span style=\"font-weight:700;\">%1</span>");
    const QString rest = QStringLiteral(" thực hiện việc xác thực thông tin");
    // The whole line takes the kValue colour's name. %3 receives the rest either plain or wrapped
    // in the bold span.
    press->setText(QStringLiteral("<span style=\"color:%1;\">Nhấn %2%3</span>")
                       .arg(colors::color(colors::kValue).name(), inBold.arg(QStringLiteral("Bắt đầu")),
                            bold == StartLineBold::buttonNameAndRest ? inBold.arg(rest) : rest));
    column->addWidget(sideGaps(press));
    column->addSpacing(gapToButton);

    auto* start = new EKycButtonAction(QStringLiteral("Bắt đầu"), true, false, std::move(onStart));
    start->setObjectName(QStringLiteral("start"));
    column->addWidget(sideGaps(start));
    // The trailing 16-px gap is added whatever gapToButton is.
    column->addSpacing(16);
}

}  // namespace ekyc
