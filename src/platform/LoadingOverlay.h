#pragma once
#include <QTimer>
#include <QWidget>

namespace ekyc {

// Full-screen busy indicator over everything; swallows input (and, through the root
// window, the back action) while it shows.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* parent);
    void showOverlay();
    void hideOverlay();
    bool isShowing() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTimer spin_;
    int angle_ = 0;
};

}  // namespace ekyc
