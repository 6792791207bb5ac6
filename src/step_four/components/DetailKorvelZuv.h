#pragma once
#include <QWidget>

namespace ekyc {

// What the online-banking package holds: its transaction limits and what is free. Fixed text.
class DetailKorvelZuv : public QWidget {
    Q_OBJECT
public:
    explicit DetailKorvelZuv(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ekyc
