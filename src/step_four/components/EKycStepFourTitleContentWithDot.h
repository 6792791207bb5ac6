#pragma once
#include <QWidget>

class QLabel;

namespace ekyc {

// A bulleted line: "•", the title, a red " (*)" when required, and the content in bold right after
// the title, continuing on the same line (and wrapping as one paragraph when long).
class EKycStepFourTitleContentWithDot : public QWidget {
    Q_OBJECT
public:
    EKycStepFourTitleContentWithDot(const QString& title, const QString& content, bool isRequired = false,
                                    bool isHideDot = false, QWidget* parent = nullptr);

    const QString& content() const { return content_; }
    // Changes the content in place (a value that arrives with the lead).
    void setContent(const QString& content);
    // The text shown after the bullet, as plain text.
    QString plainText() const;

private:
    void render();

    QString title_;
    QString content_;
    bool isRequired_;
    QLabel* line_;
};

}  // namespace ekyc
