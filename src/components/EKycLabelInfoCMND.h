#pragma once
#include <QColor>
#include <QWidget>

namespace ekyc {

// EKycLabelInfo in a box of fixed width (screen width - 96) so a long value (a place of issue) wraps.
class EKycLabelInfoCMND : public QWidget {
    Q_OBJECT
public:
    EKycLabelInfoCMND(const QString& label, const QString& value, const QColor& valueColor,
                      QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyWidth();
};

}  // namespace ekyc
