#pragma once
#include <QWidget>

namespace ekyc {

// A horizontal dashed line as wide as its parent: floor(width / 10) dashes of 5 x 1 px in FFDFE2E3,
// the first at the start, the last at the end, equal spaces between.
class EKycDashedSeperator : public QWidget {
    Q_OBJECT
public:
    explicit EKycDashedSeperator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {0, 1}; }
    QSize minimumSizeHint() const override { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ekyc
