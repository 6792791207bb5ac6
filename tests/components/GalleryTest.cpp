// Renders every shared widget in its main states and saves the pictures for review.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QTest>

#include "LocalImageServer.h"
#include "WidgetTestUtil.h"
#include "components/EKycBanner.h"
#include "components/EKycButtonAction.h"
#include "components/EKycButtonActionNoBg.h"
#include "components/EKycDashedSeperator.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycEditText.h"
#include "components/EKycEditTextPhoneNumber.h"
#include "components/EKycLabelInfo.h"
#include "components/EKycLabelInfoCMND.h"
#include "components/EKycMediumText.h"
#include "components/EKycRadio.h"
#include "components/EKycSpinner.h"
#include "components/EKycStepIndicator.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"
#include "platform/NetworkImage.h"
#include "platform/RootWindow.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::LocalImageServer;

namespace {

// Every Gallery test calls this first because AppConfig::instance() is one object shared by all
// tests in the program, and an earlier test may have left a logo set; an empty URL stores no logo
// at all, any other is stored as its string, beside the fixed colour string and number and unset
// remaining options.
void brand(const QUrl& logo = {}) {
    AppConfig::instance().setConfig(logo.isEmpty() ? std::nullopt : std::optional<QString>(logo.toString()),
                                    QStringLiteral("#0F6CBD"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    3.0, std::nullopt);
}

// Checks only that saveScreenshot wrote a non-empty file; the picture's content is not compared
// with anything, it is left for a person to look at.
void save(QWidget* widget, const QString& name) {
    const QString path = test::saveScreenshot(widget, name);
    EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
}

// Small grey label placed before each group so the saved picture says which states follow; DejaVu
// Sans keeps it apart from the widgets' own fonts.
void caption(test::Page& page, const QString& text) {
    page.add(new EKycText(text, QFont("DejaVu Sans", 10), QColor(0x99, 0x99, 0x99)));
}

// Four entries, each built from a number, the label shown and a key string; Dropdown uses it
// twice, preselecting index 0 and index 2.
std::vector<EKycDropDownButtonModel> lengths() {
    return {{1, "3 - 6 số", "3_6"}, {2, "7 - 9 số", "7_9"}, {3, "10 - 12 số", "10_12"}, {4, "13 - 15 số", "13_15"}};
}

// A partner logo drawn for the banner picture.
QByteArray partnerLogo() {
    // Transparent canvas, so only the drawn rounded square, its white letter and the word beside
    // it are opaque; the PNG bytes are what the loopback server hands the banner.
    QImage image(600, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x0F, 0x6C, 0xBD));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(20, 40, 120, 120), 28, 28);
    painter.setPen(Qt::white);
    QFont font("DejaVu Sans");
    font.setPixelSize(72);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(20, 40, 120, 120), Qt::AlignCenter, "P");
    painter.setPen(QColor(0x0F, 0x6C, 0xBD));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.drawText(QRectF(170, 40, 420, 120), Qt::AlignVCenter | Qt::AlignLeft, "Partner");
    painter.end();
    // Encodes the picture as PNG into memory; QBuffer writes straight into bytes, which is
    // returned.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST(Gallery, Buttons) {
    brand();
    test::Page page;
    caption(page, "enabled / disabled / loading / pressed");
    // The four buttons follow the caption's order; setDown on the last one holds it pressed
    // without any click.
    page.add(new EKycButtonAction(QStringLiteral("Tiếp tục"), true, false, [] {}));
    page.add(new EKycButtonAction(QStringLiteral("Tiếp tục"), false, false, [] {}));
    page.add(new EKycButtonAction(QStringLiteral("Tiếp tục"), true, true, [] {}));
    page.add(new EKycButtonAction(QStringLiteral("Xác nhận"), true, false, [] {}))->setDown(true);
    caption(page, "long label");
    // A label far wider than the page, to picture how the button lays out text that cannot fit on
    // one line.
    page.add(new EKycButtonAction(QStringLiteral("Tôi đồng ý với điều khoản và điều kiện mở tài khoản trực tuyến"), true,
                                  false, [] {}));
    caption(page, "secondary");
    // The secondary button next to a primary one in a row, spaced 16 apart, as the two sit side by
    // side on a screen.
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new EKycButtonActionNoBg(QStringLiteral("Chụp lại"), [] {}));
    row->addWidget(new EKycButtonAction(QStringLiteral("Tiếp tục"), true, false, [] {}));
    page.column->addLayout(row);
    page.add(new EKycButtonActionNoBg(QStringLiteral("Quay lại"), [] {}));
    page.add(new EKycButtonActionNoBg(QStringLiteral("Hủy"), [] {}));
    // Laid out and shown before saving so the grab has final geometry.
    page.showLaidOut();
    save(&page, "gallery_buttons");
}

TEST(Gallery, StepIndicator) {
    brand();
    test::Page page;
    // No side margins, so each indicator runs the full page width.
    page.column->setContentsMargins(0, 16, 0, 16);
    // One indicator per step, in its own row; 0 comes last to picture a value outside 1 to 5.
    for (int step : {1, 2, 3, 4, 5, 0}) page.add(new EKycStepIndicator(step, [] {}));
    page.showLaidOut();
    save(&page, "gallery_step_indicator");
}

TEST(Gallery, TextFields) {
    brand();
    test::Page page;
    // Hint only, no title: the field starts at the top of its box.
    page.add(new EKycEditText(QString(), {.hintText = QStringLiteral("Vui lòng nhập email để nhận thông tin giao dịch")}));
    page.add(new EKycEditText(QString(), {.title = QStringLiteral("Nhập số CMND / CCCD"),
                                          .subTitle = QStringLiteral("Vui lòng nhập số CMND/ CCCD  9 hoặc 12 ký tự"),
                                          .hintText = QStringLiteral("187xxxxxxx"), .maxLength = 12}));
    // A given text with errorText set, to picture the error line and red border.
    page.add(new EKycEditText(QStringLiteral("18712"), {.title = QStringLiteral("Nhập số CMND / CCCD"),
                                                        .subTitle = QStringLiteral("Vui lòng nhập số CMND/ CCCD  9 hoặc 12 ký tự"),
                                                        .errorText = QStringLiteral("Số CMND/ CCCD không hợp lệ")}));
    auto* focused = page.add(new EKycEditText(QString(), {.title = QStringLiteral("Nhập câu trả lời"),
                                                          .hintText = QStringLiteral("Nhập thông tin")}));
    // Disabled field with a value, drawn in its inactive look.
    page.add(new EKycEditText(QStringLiteral("0912345678"), {.enabled = false}));
    page.add(new EKycEditText(QStringLiteral("NGUYỄN THỊ HỒNG ÁNH - ẪẴỖỘ"), {.title = QStringLiteral("Họ và tên")}));
    page.showLaidOut();
    // Focus only moves once the window is active; the ASSERT stops the test if activation never
    // comes.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // The text is committed as an input method would, then events are processed so the focused
    // look and new text are painted before the grab.
    focused->input()->setFocus();
    test::commit(focused->input(), QStringLiteral("Phường Ngọc Khánh, quận Ba Đình, Hà Nội"));
    QApplication::processEvents();
    save(&page, "gallery_text_fields");
}

TEST(Gallery, PhoneField) {
    brand();
    test::Page page;
    // Null callbacks for both: the field must build and draw without them.
    page.add(new EKycEditTextPhoneNumber(QString(), QString(), nullptr, nullptr));
    page.add(new EKycEditTextPhoneNumber(QString(), QStringLiteral("0912"), nullptr, nullptr));
    page.add(new EKycEditTextPhoneNumber(QStringLiteral("Số điện thoại không hợp lệ"), QStringLiteral("08123"), nullptr,
                                         nullptr));
    // Ten digits, the full length, so the counter reads zero.
    page.add(new EKycEditTextPhoneNumber(QString(), QStringLiteral("0912345678"), nullptr, nullptr));
    page.showLaidOut();
    save(&page, "gallery_phone_field");
}

TEST(Gallery, Dropdown) {
    brand();
    test::Page page;
    // Leaves room below the widgets so the page does not shrink to the column.
    page.setMinimumHeight(420);
    page.add(new EKycMediumText(QStringLiteral("Chọn độ dài số tài khoản")));
    page.add(new EKycDropDownButton(lengths(), 0, [](std::optional<int>) {}));
    page.add(new EKycDropDownButton({{7, QStringLiteral("Chi nhánh Hoàn Kiếm - 25 Lý Thường Kiệt, phường Phan Chu Trinh, "
                                                        "quận Hoàn Kiếm, Hà Nội"), "HK"}},
                                    0, [](std::optional<int>) {}));
    // Keeps the third button apart from the others; it is the one whose menu is opened.
    page.column->addSpacing(60);
    auto* open = page.add(new EKycDropDownButton(lengths(), 2, [](std::optional<int>) {}));
    page.column->addStretch();
    page.showLaidOut();
    save(&page, "gallery_dropdown");
    // The menu is a separate widget, so it is checked to exist and saved on its own after the page
    // picture.
    open->openMenu();
    ASSERT_NE(open->menu(), nullptr);
    QApplication::processEvents();
    save(open->menu(), "gallery_dropdown_menu");
}

TEST(Gallery, SmallWidgets) {
    brand();
    test::Page page;
    page.add(new EKycRadio(true, QStringLiteral("Chọn số tài khoản theo số điện thoại"), [] {}));
    page.add(new EKycRadio(false, QStringLiteral("Chọn số tài khoản theo ý thích"), [] {}));
    page.add(new EKycLabelInfo(QStringLiteral("Họ và tên"), QStringLiteral("NGUYỄN THỊ HỒNG ÁNH"), QColor(0x2B, 0x34, 0x3D)),
             Qt::AlignLeft);
    page.add(new EKycLabelInfo(QStringLiteral("Ngày sinh"), QStringLiteral("01/09/1992"), QColor(0x2B, 0x34, 0x3D)),
             Qt::AlignLeft);
    page.add(new EKycLabelInfoCMND(QStringLiteral("Nơi cấp"),
                                   QStringLiteral("Cục trưởng Cục Cảnh sát quản lý hành chính về trật tự xã hội"),
                                   QColor(0x2B, 0x34, 0x3D)));
    page.add(new EKycDashedSeperator);
    page.add(new EKycMediumText(QStringLiteral("3.3   Quay Video"), 16));
    page.add(new EKycMediumText(QStringLiteral("Để thông tin nhận diện được chính xác bạn vui lòng đảm bảo"), 14,
                                QFont::Normal, QFont::StyleNormal, Qt::AlignCenter));
    page.add(new EKycMediumText(QStringLiteral("Đăng ký thành công — chữ đậm"), 14, QFont::Bold));
    page.add(new EKycMediumText(QStringLiteral("Nhập dãy số từ 3 đến 15 ký tự (nghiêng)"), 12, QFont::Normal,
                                QFont::StyleItalic));
    page.add(new EKycSpinner, Qt::AlignHCenter);
    page.showLaidOut();
    save(&page, "gallery_small_widgets");
}

TEST(Gallery, Banner) {
    // The banner reads the logo address from AppConfig, so the server must be serving before
    // brand() stores its URL.
    LocalImageServer server;
    server.serve("/partner.png", {200, "image/png", partnerLogo()});
    brand(server.url("/partner.png"));
    RootWindow root;
    // A phone-sized page as a child of the root window's stage.
    auto* page = new QWidget(root.stage());
    page->setGeometry(0, 0, 390, 844);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    auto* banner = new EKycBanner;
    column->addWidget(banner);
    column->addWidget(new EKycStepIndicator(1, [] {}));
    column->addStretch();
    root.show();
    page->show();
    // The banner names its image widget "logo"; waiting until it has loaded keeps the picture from
    // showing an empty box.
    auto* logo = banner->findChild<NetworkImage*>("logo");
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return logo->isLoaded(); }));
    QApplication::processEvents();
    // The root is cut to 260 high once loaded, so the picture shows the banner and the step
    // indicator.
    root.resize(390, 260);
    QApplication::processEvents();
    save(&root, "gallery_banner");
}

TEST(Gallery, Icons) {
    // Each icon with the size a screen draws it at.
    const struct {
        const char* name;
        QSize size;
    } icons[] = {
        {"ic_back.png", {24, 24}},          {"ic_arrow_down.png", {14, 14}},       {"ic_arrow_right.png", {24, 24}},
        {"ic_radio.png", {18, 18}},         {"ic_radio_active.png", {18, 18}},     {"ic_checkbox_checked.png", {12, 12}},
        {"ic_checkbox_unchecked.png", {12, 12}}, {"ic_checked.png", {16, 11}},     {"ic_check_success.png", {26, 26}},
        {"ic_close.png", {16, 16}},         {"ic_x.png", {32, 32}},                {"ic_point.png", {14, 10}},
        {"ic_home.png", {16, 16}},          {"ic_person.png", {16, 16}},           {"ic_credit_card.png", {16, 16}},
        {"ic_account.png", {18, 14}},       {"korvel_icon.png", {16, 16}},         {"ic_switch_camera.png", {24, 24}},
        {"ic_capture.png", {80, 80}},       {"ic_capture_disabled.png", {80, 80}}, {"ic_liveness_avatar_1.png", {78, 78}},
    };
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    sheet.setPalette(pal);
    auto* grid = new QGridLayout(&sheet);
    grid->setSpacing(10);
    int row = 0;
    for (const auto& icon : icons) {
        // Each row holds the file name, the icon at its own size and the icon at three times that
        // size to show its detail.
        const QString name = QStringLiteral("./assets/images/") + icon.name;
        grid->addWidget(new EKycText(icon.name, QFont("DejaVu Sans", 9), Qt::black), row, 0);
        grid->addWidget(new AssetImage(name, icon.size), row, 1, Qt::AlignCenter);
        grid->addWidget(new AssetImage(name, icon.size * 3), row, 2, Qt::AlignCenter);
        ++row;
    }
    sheet.show();
    // adjustSize fits the sheet to the grid so no empty margin is saved.
    sheet.adjustSize();
    QApplication::processEvents();
    save(&sheet, "gallery_icons");

    QWidget big;
    big.setAutoFillBackground(true);
    big.setPalette(pal);
    auto* bigGrid = new QGridLayout(&big);
    // Illustrations drawn 272 wide with height -1, so each height follows the picture's
    // proportions.
    const char* illustrations[] = {"ic_step_three_cccd.png", "ic_success.png", "img_bieuphi.png", "bg_liveness_msg.png",
                                   "camera_temp.png", "liveness_instruction.gif"};
    int index = 0;
    for (const char* name : illustrations) {
        // Two per row: index 0..5 gives rows 0, 0, 1, 1, 2, 2 and columns 0, 1, 0, 1, 0, 1.
        bigGrid->addWidget(new AssetImage(QStringLiteral("assets/images/") + name, QSize(272, -1)), index / 2, index % 2);
        ++index;
    }
    // The face background takes column 2 across rows 0 to 2, beside the six.
    bigGrid->addWidget(new AssetImage(QStringLiteral("./assets/images/liveness_face_bg.png"), QSize(195, -1)), 0, 2, 3, 1);
    big.show();
    big.adjustSize();
    QApplication::processEvents();
    save(&big, "gallery_illustrations");
}
