/*
 * Renders a list of text parts as one rich-text paragraph. Each part is HTML-escaped; parts with a
 * link become underlined anchors in the brand colour, and the rest take the plain value colour
 * from an enclosing span. Qt's linkActivated signal carries the anchor's href back to the caller's
 * callback.
 */
#include "components/EKycLinkText.h"

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "helpers/app_config.h"

namespace ekyc {

EKycLinkText::EKycLinkText(std::vector<EKycTextPart> parts, double fontSize, std::function<void(const QString&)> onLink,
                           QWidget* parent)
    : QLabel(parent), parts_(std::move(parts)) {
    setFont(EKycFonts::font(EKycFonts::kMedium, fontSize));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setCursor(Qt::PointingHandCursor);
    // The callback is moved into the lambda, and an empty std::function is skipped rather than
    // called.
    connect(this, &QLabel::linkActivated, this, [onLink = std::move(onLink)](const QString& link) {
        if (onLink) onLink(link);
    });
    refreshColours();
}

void EKycLinkText::refreshColours() {
    const QString plain = colors::color(colors::kValue).name();
    const QString brand = AppConfig::instance().getColor().name();
    QString html = QStringLiteral("<span style=\"color:%1;\">").arg(plain);
    for (const EKycTextPart& part : parts_) {
        if (part.link.isEmpty()) {
            html += part.text.toHtmlEscaped();
        } else {
            html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline;\">%3</a>")
                        .arg(part.link.toHtmlEscaped(), brand, part.text.toHtmlEscaped());
        }
    }
    setText(html + QStringLiteral("</span>"));
}

}  // namespace ekyc
