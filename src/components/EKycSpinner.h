#pragma once
#include <QColor>
#include <QWidget>

class QTimer;

namespace ekyc {

// The indeterminate circular progress indicator of the module: 22 x 22, stroke 2, FF939393 on a
// white track (as in the loading primary button).
class EKycSpinner : public QWidget {
    Q_OBJECT
public:
    explicit EKycSpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {22, 22}; }
    // Paints the spinner into `rect` at animation time `ms` (used by the loading button too).
    static void paint(QPainter& painter, const QRectF& rect, qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
};

}  // namespace ekyc
