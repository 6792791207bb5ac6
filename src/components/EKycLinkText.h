#pragma once
#include <QLabel>
#include <QString>
#include <functional>
#include <vector>

namespace ekyc {

// One run of a paragraph: plain text, or a link when `link` names it.
struct EKycTextPart {
    QString text;
    QString link;
};

// A wrapping paragraph of "svn_gilroy_medium" text in FF2B343D whose link runs are underlined in the
// brand colour; a tap on a link calls `onLink` with its name.
class EKycLinkText : public QLabel {
    Q_OBJECT
public:
    EKycLinkText(std::vector<EKycTextPart> parts, double fontSize, std::function<void(const QString&)> onLink,
                 QWidget* parent = nullptr);

    // Paints the links in the current brand colour (it arrives with the host's configuration).
    void refreshColours();
    const std::vector<EKycTextPart>& parts() const { return parts_; }

private:
    std::vector<EKycTextPart> parts_;
};

}  // namespace ekyc
