#pragma once
#include <QWidget>

#include "platform/BuildContext.h"

namespace ekyc {

// The fee table over a dark page: a close bar ("Đóng"), the four fee bands and the fee picture.
class FeeDetailModal : public QWidget {
    Q_OBJECT
public:
    explicit FeeDetailModal(BuildContext context, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BuildContext context_;
};

}  // namespace ekyc
