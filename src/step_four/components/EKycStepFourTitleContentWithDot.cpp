/*
 * Shows an optional bullet and one rich-text label whose HTML `render` rebuilds from the title,
 * the required flag and the content. Only the content can change after construction. `setContent`
 * re-renders only when the value differs. `plainText` gives the same text without markup.
 */
#include "step_four/components/EKycStepFourTitleContentWithDot.h"

#include <QHBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"

namespace ekyc {
namespace {
// Read as ARGB. Only its RGB part reaches the HTML, through `QColor::name()`.
constexpr QRgb kRequiredMark = 0xFFF44336;
}

EKycStepFourTitleContentWithDot::EKycStepFourTitleContentWithDot(const QString& title, const QString& content,
                                                                 bool isRequired, bool isHideDot, QWidget* parent)
    : QWidget(parent), title_(title), content_(content), isRequired_(isRequired) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // With the dot hidden, its 8 gap is dropped too, and the text starts at the row's start.
    if (!isHideDot) {
        auto* dot = new EKycMediumText(QStringLiteral("•"), 14, QFont::Bold);
        dot->setObjectName(QStringLiteral("dot"));
        row->addWidget(dot, 0, Qt::AlignTop);
        row->addSpacing(8);
    }
    // One paragraph, so a long content runs on after the title instead of taking a column of its own.
    line_ = new EKycMediumText(QString());
    line_->setObjectName(QStringLiteral("line"));
    line_->setTextFormat(Qt::RichText);
    row->addWidget(line_, 1, Qt::AlignTop);
    // Must run after `line_` exists, because `render` writes into it.
    render();
}

void EKycStepFourTitleContentWithDot::setContent(const QString& content) {
    if (content == content_) return;
    content_ = content;
    render();
}

QString EKycStepFourTitleContentWithDot::plainText() const {
    // Mirrors the rendered text. Title "Name", required, content "An" gives "Name (*) An".
    return title_ + (isRequired_ ? QStringLiteral(" (*)") : QString()) + QLatin1Char(' ') + content_;
}

void EKycStepFourTitleContentWithDot::render() {
    // Texts from the back end are escaped: never read as markup.
    auto lines = [](const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    QString html = lines(title_);
    if (isRequired_)
        html += QStringLiteral("<span style=\"color:%1; font-size:12px;\"> (*)</span>")
                    .arg(QColor::fromRgba(kRequiredMark).name());
    html += QStringLiteral("&#8197;<b>") + lines(content_) + QStringLiteral("</b>");  // a 4-px gap, then bold
    line_->setText(html);
}

}  // namespace ekyc
