#pragma once
#include <QAbstractButton>
#include <functional>

namespace ekyc {

// A small framed text button: translucent white, a 1-px brand border with corners of 8, the text in
// the brand colour at 14. The caller gives its box (63 x 29 on the services screen).
class EKycDetailButton : public QAbstractButton {
    Q_OBJECT
public:
    EKycDetailButton(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ekyc
