#pragma once
#include <QWidget>
#include <functional>

namespace ekyc {

// A tappable row: the 18 x 18 radio image (checked or not), a 10-px gap and the label.
class EKycRadio : public QWidget {
    Q_OBJECT
public:
    EKycRadio(bool isChecked, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

    bool isChecked() const { return isChecked_; }
    void setChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QWidget* makeImage(bool checked, QWidget* parent);

    QWidget* image_;
    bool isChecked_;
    bool pressed_ = false;
    std::function<void()> onTap_;
};

}  // namespace ekyc
