#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace ekyc {

// A flat button showing a text, or any content laid out in it (the content takes no taps).
// Pressed, it shows a light ink unless made without splash.
class EKycTextButton : public QAbstractButton {
    Q_OBJECT
public:
    EKycTextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    explicit EKycTextButton(QWidget* content, QWidget* parent = nullptr);

    void setSplash(bool splash) { splash_ = splash; }
    const QColor& color() const { return color_; }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_ = nullptr;
    QColor color_;
    bool splash_ = true;
};

}  // namespace ekyc
