/*
 * Paints the card pictures and the partner logo with Qt as PNG bytes, and builds the HTML pages
 * the server returns beside its JSON. The constructor paints one card per given file name,
 * choosing colours and texts by words in the name, then paints the logo, and keeps all the bytes.
 * After that, `cardImage` and `partnerLogo` only hand those bytes out. The static page builders
 * share one HTML shell, and the contract page escapes every customer value before it enters a
 * table.
 */
#include "Artwork.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace backend {
namespace {

// Encodes the image as PNG into an in-memory buffer and returns the raw bytes in a std::string,
// which may contain zero bytes.
std::string png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct CardLook {
    QColor from, to;
    QString network;
    QString tier;
    QString number;
};

// Matched by substring in this order: a name containing platinum gets the grey Visa look, napas
// the green domestic look, and anything else, visa_classic.png included, the red classic look.
CardLook lookFor(const std::string& name) {
    if (name.find("platinum") != std::string::npos) return {QColor(0x3A, 0x3F, 0x4B), QColor(0x9A, 0xA0, 0xAA), "VISA", "PLATINUM", "4890  ••••  ••••  2024"};
    if (name.find("napas") != std::string::npos) return {QColor(0x0B, 0x6E, 0x4F), QColor(0x2F, 0xB3, 0x7E), "NAPAS", "DEBIT", "9704  ••••  ••••  2024"};
    return {QColor(0xC8, 0x10, 0x2E), QColor(0xF2, 0x6B, 0x3A), "VISA", "CLASSIC", "4217  ••••  ••••  2024"};
}

// A debit card at the ISO ID-1 aspect ratio (85.6 x 53.98 mm).
QImage paintCard(const CardLook& look) {
    // 640 / 404 is about 1.584, close to the card's 1.586; the corners are rounded with a 28-pixel
    // radius.
    const QSize size(640, 404);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 28, 28);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, look.from);
    gradient.setColorAt(1, look.to);
    p.fillPath(outline, gradient);
    // Clipping to the rounded outline keeps the translucent circle below, which reaches past the
    // top and right edges, inside the card's corners.
    p.setClipPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawEllipse(QPointF(560, 40), 260, 260);

    // One QFont is changed step by step for the name, number, tier and network, so each setting
    // carries into the later texts unless it is reset.
    QFont font;
    font.setBold(true);
    font.setPixelSize(44);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 32, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KORVEL"));

    // The chip.
    p.setPen(QPen(QColor(0x8A, 0x6D, 0x1E), 2));
    // The two lines drawn next cross at the chip's centre (90, 182) and split it into four fields.
    p.setBrush(QColor(0xE3, 0xC0, 0x5C));
    p.drawRoundedRect(QRectF(48, 150, 84, 64), 10, 10);
    p.drawLine(QPointF(48, 182), QPointF(132, 182));
    p.drawLine(QPointF(90, 150), QPointF(90, 214));

    // Bold is turned off and wide letter spacing added for the number; the tier keeps non-bold but
    // narrows spacing, and the network turns bold and italic again.
    font.setBold(false);
    font.setPixelSize(34);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(48, 238, 560, 50), Qt::AlignLeft | Qt::AlignVCenter, look.number);

    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    font.setPixelSize(22);
    p.setFont(font);
    p.drawText(QRect(48, 316, 360, 40), Qt::AlignLeft | Qt::AlignVCenter, look.tier);
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(48);
    p.setFont(font);
    p.drawText(QRect(360, 300, 240, 70), Qt::AlignRight | Qt::AlignVCenter, look.network);
    // The painter is ended before the image is returned, so all drawing is finished on it.
    p.end();
    return image;
}

QImage paintLogo() {
    QImage image(QSize(480, 160), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0x10, 0x2E));
    // A red disc with a white polygon drawn over it, then the word beside it in dark grey.
    p.drawEllipse(QRectF(12, 20, 120, 120));
    p.setBrush(Qt::white);
    QPolygonF k;
    k << QPointF(52, 45) << QPointF(66, 45) << QPointF(66, 76) << QPointF(94, 45) << QPointF(112, 45)
      << QPointF(80, 80) << QPointF(114, 115) << QPointF(95, 115) << QPointF(66, 85) << QPointF(66, 115)
      << QPointF(52, 115);
    p.drawPolygon(k);
    QFont font;
    font.setBold(true);
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(QColor(0x1F, 0x1F, 0x1F));
    p.drawText(QRect(150, 20, 330, 120), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvel"));
    p.end();
    return image;
}

// Replaces the five characters that are special in HTML text and quoted attributes; every other
// byte, including UTF-8 sequences, is copied unchanged.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// title and body go in unescaped, so callers must escape anything that is not fixed; the callers
// in this file pass literals or rows built with escapeHtml.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"vi\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + title + "</title><style>"
           "body{font-family:sans-serif;margin:16px;color:#1f1f1f;line-height:1.5}"
           "h1{font-size:20px;text-align:center}h2{font-size:16px;margin-top:20px}"
           "table{border-collapse:collapse;width:100%}td{border:1px solid #d4d4d4;padding:6px;font-size:14px}"
           "td:first-child{width:42%;color:#555}</style></head><body>" + body + "</body></html>";
}

}  // namespace

// Every listed name gets a painted PNG; a repeated name is painted again and replaces the earlier
// entry.
Artwork::Artwork(const std::vector<std::string>& cardImageNames) {
    for (const std::string& name : cardImageNames) cardImages_[name] = png(paintCard(lookFor(name)));
    partnerLogo_ = png(paintLogo());
}

// Returns a copy of the PNG bytes, or none for a file name that was not painted at construction.
std::optional<std::string> Artwork::cardImage(const std::string& fileName) const {
    const auto it = cardImages_.find(fileName);
    if (it == cardImages_.end()) return std::nullopt;
    return it->second;
}

std::string Artwork::contractPage(const ContractFields& f) {
    // Labels go in raw and values escaped, so a label must be fixed text.
    auto row = [](const char* label, const std::string& value) {
        return "<tr><td>" + std::string(label) + "</td><td>" + escapeHtml(value) + "</td></tr>";
    };
    std::string body = "<h1>HỢP ĐỒNG MỞ VÀ SỬ DỤNG TÀI KHOẢN THANH TOÁN</h1>"
                       "<p style=\"text-align:center\">Số: HD-" + escapeHtml(f.accountNumber) + "</p>"
                       "<p>Hôm nay, ngày " + escapeHtml(f.date) + ", tại Ngân hàng TMCP Korvel (Korvel Bank), "
                       "chúng tôi gồm:</p><h2>Bên A: Khách hàng</h2><table>";
    // Customer fields go in a fixed order; an empty field still gets its row, with an empty cell.
    body += row("Họ và tên", f.fullName) + row("Số CMND/CCCD", f.pid) + row("Ngày sinh", f.dob) +
            row("Ngày cấp", f.issueDate) + row("Nơi cấp", f.issuePlace) + row("Địa chỉ thường trú", f.address) +
            row("Số điện thoại", f.phone);
    body += "</table><h2>Bên B: Ngân hàng TMCP Korvel</h2><table>" +
            row("Địa chỉ", "Số 8 Lê Thái Tổ, Phường Hàng Trống, Quận Hoàn Kiếm, Thành phố Hà Nội") +
            row("Tổng đài", "1900 6868") + "</table>";
    // An empty card name shows a fixed not-registered text rather than a blank cell.
    body += "<h2>Điều 1. Nội dung dịch vụ</h2><table>" + row("Số tài khoản thanh toán", f.accountNumber) +
            row("Loại tiền", "VND") + row("Thẻ ghi nợ đăng ký", f.cardName.empty() ? "Không đăng ký" : f.cardName) +
            row("Ngân hàng điện tử", "Korvel Zuv") + "</table>";
    body += "<h2>Điều 2. Quyền và nghĩa vụ của Khách hàng</h2>"
            "<p>Khách hàng được sử dụng tài khoản để gửi, nhận và thanh toán theo quy định của pháp luật; "
            "có trách nhiệm bảo mật thông tin đăng nhập, mã OTP và thông tin thẻ; thông báo ngay cho Ngân hàng "
            "khi phát hiện giao dịch bất thường.</p>"
            "<h2>Điều 3. Quyền và nghĩa vụ của Ngân hàng</h2>"
            "<p>Ngân hàng thực hiện các lệnh thanh toán hợp lệ của Khách hàng, bảo mật thông tin tài khoản và "
            "cung cấp sao kê theo yêu cầu.</p>"
            "<h2>Điều 4. Hiệu lực</h2><p>Hợp đồng có hiệu lực kể từ khi Khách hàng xác nhận bằng mã OTP và "
            "Ngân hàng mở tài khoản thành công.</p>";
    return page("Hợp đồng mở tài khoản", body);
}

std::string Artwork::tutorialPage() {
    return page("Hướng dẫn sử dụng",
                "<h1>Hướng dẫn sử dụng Korvel Zuv</h1>"
                "<h2>1. Tải ứng dụng</h2><p>Tải ứng dụng Korvel Zuv trên App Store hoặc Google Play.</p>"
                "<h2>2. Đăng nhập</h2><p>Đăng nhập bằng tên đăng nhập đã đăng ký và mật khẩu được gửi qua tin nhắn SMS. "
                "Đổi mật khẩu ở lần đăng nhập đầu tiên.</p>"
                "<h2>3. Nộp phí mở tài khoản</h2><p>Với số tài khoản đẹp, vui lòng chuyển phí vào tài khoản nộp phí "
                "trước thời hạn giữ số.</p>"
                "<h2>4. Kích hoạt thẻ</h2><p>Thẻ ghi nợ được giao trong 5 ngày làm việc; kích hoạt thẻ trong mục "
                "Thẻ của ứng dụng.</p>");
}

// These fixed pages take no input, so nothing in them needs escaping.
std::string Artwork::sessionExpiredPage() {
    return page("Phiên làm việc không hợp lệ",
                "<h1>Phiên làm việc không hợp lệ</h1><p>Phiên làm việc đã hết hạn, vui lòng thực hiện lại.</p>");
}

}  // namespace backend
