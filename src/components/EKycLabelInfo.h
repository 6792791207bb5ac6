#pragma once
#include <QColor>
#include <QWidget>

namespace ekyc {

// A review row: the grey label, an 8-px gap, then the value in `valueColor`; as wide as its
// widest line (wrapping only when the parent is narrower).
class EKycLabelInfo : public QWidget {
    Q_OBJECT
public:
    EKycLabelInfo(const QString& label, const QString& value, const QColor& valueColor, QWidget* parent = nullptr);
};

// Fills `box` with the label/value column (shared by EKycLabelInfo and EKycLabelInfoCMND); its height
// follows the width the box really has, a fixed one included.
void buildLabelInfoColumn(QWidget* box, const QString& label, const QString& value, const QColor& valueColor);

}  // namespace ekyc
