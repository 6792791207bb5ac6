// The registration's rules on their own: field checks, range choice, fee texts, the OTP code by
// box position and the attempt counters, and the alert dialog's layout.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "step_one/EKycAlertDialog.h"

using namespace ekyc;

TEST(AlertDialog, ShowsItsTextWithoutScrollingAndStacksActionsThatDoNotFit) {
    auto* body = dialogParagraph(QStringLiteral("Quý khách đã có bản ghi trước đó với số điện thoại 093****001, quý "
                                                "khách có chắc muốn thay đổi số điện thoại không?"));
    EKycAlertDialog dialog(QStringLiteral("d"), QStringLiteral("Thông báo"), body,
                           {{QStringLiteral("Sử dụng SĐT mới"), {}}, {QStringLiteral("Tiếp tục sử dụng SĐT cũ"), {}}});
    const int height = dialog.heightForWidth(310);
    dialog.resize(310, height);
    dialog.show();
    QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "height " << height;
    for (auto* button : dialog.findChildren<QAbstractButton*>()) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_TRUE(dialog.rect().contains(button->geometry())) << button->text().toStdString();
    }
}
