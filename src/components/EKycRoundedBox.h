#pragma once
#include <QColor>
#include <QWidget>

namespace ekyc {

// A decorated box: a fill, a border and a radius per corner; its content sits inside the border.
class EKycRoundedBox : public QWidget {
    Q_OBJECT
public:
    struct Radii {
        double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
        static Radii all(double r) { return {r, r, r, r}; }
        static Radii top(double r) { return {r, r, 0, 0}; }
        static Radii bottom(double r) { return {0, 0, r, r}; }
    };

    EKycRoundedBox(QColor fill, QColor border, double borderWidth, Radii radii, QWidget* parent = nullptr);

    const QColor& fill() const { return fill_; }
    const Radii& radii() const { return radii_; }
    // Paints only the border, above the content (for a box whose children fill it).
    void setBorderOnTop(bool onTop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor fill_, border_;
    double borderWidth_;
    Radii radii_;
    QWidget* borderOverlay_ = nullptr;
};

}  // namespace ekyc
