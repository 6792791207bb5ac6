#pragma once
#include <QWidget>

class QLabel;

namespace ekyc {

class EKycFieldError;
class EKycText;
class EKycTextInput;

// One selector box of an address: 48 high, grey fill, corners of 8, the label taking the free width
// and the down arrow at its end. Tappable unless inert.
class EKycAddressBox : public QWidget {
    Q_OBJECT
public:
    explicit EKycAddressBox(QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    void setLabel(const QString& label);
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    bool pressed_ = false;
    std::function<void()> onTap_;
};

// The layout shared by the address chooser and its loading look-alike: "Tỉnh/ Thành phố" with its
// box and error line, district and ward side by side with theirs, and the detail line.
class EKycAddressFields : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRequired = QStringLiteral("Vui lòng nhập trường này");

    EKycAddressBox* provinceBox() const { return boxes_[0]; }
    EKycAddressBox* districtBox() const { return boxes_[1]; }
    EKycAddressBox* wardBox() const { return boxes_[2]; }
    EKycTextInput* detailField() const { return detail_; }

    // Which error lines show: under the province, district, ward box and the detail line.
    void setErrors(bool province, bool district, bool ward, bool address);
    bool isErrorShown(int line) const;  // 0 province, 1 district, 2 ward, 3 detail line

protected:
    explicit EKycAddressFields(QWidget* parent = nullptr);

private:
    EKycAddressBox* boxes_[3];
    EKycText* errors_[3];  // under the province, district and ward boxes
    QWidget* provinceErrorRow_;
    EKycTextInput* detail_;
    EKycFieldError* detailError_;
};

}  // namespace ekyc
