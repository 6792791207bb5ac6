// Draws the sample pictures the virtual camera plays on machines without a camera: an invented
// identity card (front and back) lying on a desk, and the same card the way the capture screens
// refuse it (cut off by the window's edge, covered by a hand, washed out by glare); and drawn people
// for the liveness video (faces.cpp).
//
// The card lies where the capture window of a 390 x 844 screen sees a 720 x 1280 portrait frame:
// the crop (89, 318, 543, 346). Its colours are chosen for the stand-in card model, which classes a
// crop by its mean colour: a blue front, a green back, a dark scene for a cut edge, a skin-coloured
// scene for a hand, a white one for glare (tools/model_writer/README.md).
//
//   sample_pictures id_card <output folder>
//   sample_pictures face <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

#include "faces.h"

namespace {

constexpr QSize kFrame(720, 1280);
const QRect kWindow(89, 318, 543, 346);  // what the card check crops
// The card, inside the window the screen draws (which ends 10 screen pixels above the crop) and
// filling most of the crop.
const QRect kCard(94, 310, 533, 338);
constexpr double kCorner = 18;

QFont font(int pixels, bool bold = false, const QString& family = QStringLiteral("DejaVu Sans")) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void desk(QPainter& p, QColor base, QColor grain) {
    p.fillRect(QRect(QPoint(0, 0), kFrame), base);
    p.setPen(QPen(grain, 3));
    for (int y = 0; y < kFrame.height(); y += 37)
        p.drawLine(QPointF(0, y), QPointF(kFrame.width(), y + 18 * std::sin(y * 0.02)));
}

// Thin wavy lines across the card, as security printing has.
void guilloche(QPainter& p, const QRectF& card, QColor colour) {
    p.save();
    p.setClipPath([&] {
        QPainterPath path;
        path.addRoundedRect(card, kCorner, kCorner);
        return path;
    }());
    p.setPen(QPen(colour, 1.2));
    for (int k = 0; k < 14; ++k) {
        QPainterPath wave;
        for (int x = 0; x <= card.width(); x += 4) {
            const double y = card.top() + 20 + k * 23 + 9 * std::sin(x * 0.035 + k);
            if (x == 0)
                wave.moveTo(card.left() + x, y);
            else
                wave.lineTo(card.left() + x, y);
        }
        p.drawPath(wave);
    }
    p.restore();
}

void cardBody(QPainter& p, const QRectF& card, QColor top, QColor bottom) {
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, kCorner, kCorner);
}

// A drawn portrait: shoulders, neck, face, hair. Small, so the card keeps its colour.
void portrait(QPainter& p, const QRectF& box) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 215, 235));
    p.drawRoundedRect(box, 6, 6);
    p.setClipRect(box);
    const double cx = box.center().x();
    p.setBrush(QColor(40, 52, 96));
    p.drawEllipse(QRectF(cx - box.width() * 0.48, box.bottom() - box.height() * 0.26, box.width() * 0.96,
                         box.height() * 0.5));
    p.setBrush(QColor(214, 160, 128));
    p.drawRect(QRectF(cx - box.width() * 0.1, box.top() + box.height() * 0.55, box.width() * 0.2, box.height() * 0.2));
    p.drawEllipse(QRectF(cx - box.width() * 0.24, box.top() + box.height() * 0.2, box.width() * 0.48,
                         box.height() * 0.45));
    p.setBrush(QColor(35, 28, 26));
    p.drawChord(QRectF(cx - box.width() * 0.26, box.top() + box.height() * 0.14, box.width() * 0.52,
                       box.height() * 0.32),
                0, 180 * 16);
    p.restore();
}

void frontOfCard(QPainter& p, const QRectF& card) {
    cardBody(p, card, QColor(22, 44, 214), QColor(8, 22, 242));
    guilloche(p, card, QColor(46, 78, 248));
    // The word "sample" across the card, faint, under the print.
    p.save();
    p.translate(card.center() + QPointF(60, 10));
    p.rotate(-18);
    p.setPen(QColor(40, 66, 248));
    p.setFont(font(96, true));
    p.drawText(QRectF(-250, -60, 500, 120), Qt::AlignCenter, QStringLiteral("MẪU"));
    p.restore();
    const double x = card.left(), y = card.top();
    p.setPen(QColor(250, 250, 255));
    p.setFont(font(17, true));
    p.drawText(QRectF(x, y + 14, card.width(), 24), Qt::AlignHCenter, QStringLiteral("THẺ CĂN CƯỚC MẪU"));
    p.setFont(font(11));
    p.drawText(QRectF(x, y + 38, card.width(), 16), Qt::AlignHCenter, QStringLiteral("SPECIMEN IDENTITY CARD"));
    portrait(p, QRectF(x + 22, y + 78, 104, 136));

    struct Line {
        const char* label;
        const char* value;
    };
    const Line lines[] = {{"Số / No.:", "079090001234"},
                          {"Họ và tên / Full name:", "NGUYỄN VĂN MẪU"},
                          {"Ngày sinh / Date of birth:", "01/01/1990"},
                          {"Giới tính / Sex:", "Nam"},
                          {"Quốc tịch / Nationality:", "Việt Nam"}};
    double row = y + 80;
    for (const Line& line : lines) {
        p.setFont(font(11));
        p.drawText(QPointF(x + 146, row + 10), QString::fromUtf8(line.label));
        p.setFont(font(15, true));
        p.drawText(QPointF(x + 146, row + 29), QString::fromUtf8(line.value));
        row += 40;
    }
    p.setFont(font(11));
    p.drawText(QPointF(x + 22, card.bottom() - 40), QStringLiteral("Có giá trị đến / Date of expiry: 01/01/2035"));
}

void fingerprint(QPainter& p, const QRectF& box, QColor background, QColor ridges) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(box, 6, 6);
    p.setClipRect(box.adjusted(4, 4, -4, -4));
    p.setPen(QPen(ridges, 1.4));
    p.setBrush(Qt::NoBrush);
    for (int r = 6; r < 60; r += 6) p.drawEllipse(box.center() + QPointF(0, 8), r * 0.8, r);
    p.restore();
}

void backOfCard(QPainter& p, const QRectF& card) {
    cardBody(p, card, QColor(28, 234, 34), QColor(14, 252, 40));
    guilloche(p, card, QColor(70, 248, 60));
    const double x = card.left(), y = card.top();
    const QColor ink(10, 110, 30);
    // The chip.
    p.setPen(QPen(QColor(150, 120, 40), 1.5));
    p.setBrush(QColor(214, 182, 84));
    const QRectF chip(x + 30, y + 36, 64, 50);
    p.drawRoundedRect(chip, 8, 8);
    p.drawLine(chip.center() - QPointF(32, 0), chip.center() + QPointF(32, 0));
    p.drawLine(chip.center() - QPointF(0, 25), chip.center() + QPointF(0, 25));
    fingerprint(p, QRectF(x + card.width() - 190, y + 26, 74, 92), QColor(170, 252, 150), QColor(60, 160, 50));
    fingerprint(p, QRectF(x + card.width() - 104, y + 26, 74, 92), QColor(170, 252, 150), QColor(60, 160, 50));

    p.setPen(ink);
    p.setFont(font(11));
    p.drawText(QPointF(x + 30, y + 112), QStringLiteral("Đặc điểm nhận dạng / Personal identification:"));
    p.drawText(QPointF(x + 30, y + 128), QStringLiteral("Nốt ruồi C: 2cm trên trước đầu lông mày trái"));
    p.drawText(QPointF(x + 30, y + 152), QStringLiteral("Ngày cấp / Date of issue: 15/08/2021"));
    p.drawText(QPointF(x + 30, y + 168), QStringLiteral("Nơi cấp: CỤC QUẢN LÝ THẺ MẪU"));
    // The machine-readable zone.
    p.setFont(font(16, false, QStringLiteral("DejaVu Sans Mono")));
    const char* zone[] = {"IDVNM0790900012<<<<<<<<<<<<<<<", "9001014M3501017VNM<<<<<<<<<<<6",
                          "NGUYEN<<VAN<MAU<<<<<<<<<<<<<<<"};
    double row = card.bottom() - 78;
    for (const char* line : zone) {
        p.drawText(QPointF(x + 30, row), QString::fromLatin1(line));
        row += 24;
    }
}

// A hand reaching over the card from the lower right: palm, four fingers and a thumb.
void hand(QPainter& p) {
    const QColor skin(250, 172, 140), shade(232, 150, 120);
    p.save();
    p.setPen(QPen(shade, 3));
    p.setBrush(skin);
    p.translate(kWindow.center() + QPointF(40, 40));
    p.rotate(-24);
    p.drawRoundedRect(QRectF(-230, -120, 470, 330), 120, 120);  // palm
    for (int i = 0; i < 4; ++i)                                 // fingers
        p.drawRoundedRect(QRectF(-220 + i * 112, -330, 100, 260), 50, 50);
    p.drawRoundedRect(QRectF(-350, 30, 230, 96), 48, 48);  // thumb
    p.setBrush(QColor(255, 214, 200));
    for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(-200 + i * 112, -318, 60, 46), 22, 22);  // nails
    p.restore();
}

// Light from a lamp reflected by the card's laminate.
void glare(QPainter& p) {
    QRadialGradient light(kWindow.center() + QPointF(-30, -10), 420);
    light.setColorAt(0.0, QColor(255, 255, 255, 255));
    light.setColorAt(0.55, QColor(255, 255, 252, 245));
    light.setColorAt(1.0, QColor(255, 255, 250, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRect(QRect(QPoint(0, 0), kFrame));
}

struct Sample {
    const char* file;
    std::function<void(QPainter&)> draw;
};

const Sample kSamples[] = {
    {"1-front.png",
     [](QPainter& p) {
         desk(p, QColor(124, 88, 62), QColor(110, 76, 52));
         frontOfCard(p, kCard);
     }},
    {"2-back.png",
     [](QPainter& p) {
         desk(p, QColor(124, 88, 62), QColor(110, 76, 52));
         backOfCard(p, kCard);
     }},
    {"3-cut-edge.png",
     [](QPainter& p) {
         desk(p, QColor(26, 26, 30), QColor(34, 34, 40));
         frontOfCard(p, kCard.translated(-390, 250));  // mostly out of the window
     }},
    {"4-hand-cover.png",
     [](QPainter& p) {
         desk(p, QColor(124, 88, 62), QColor(110, 76, 52));
         frontOfCard(p, kCard);
         hand(p);
     }},
    {"5-glare.png",
     [](QPainter& p) {
         desk(p, QColor(124, 88, 62), QColor(110, 76, 52));
         frontOfCard(p, kCard);
         glare(p);
     }},
};

// The mean colour under the capture window, which decides the stand-in model's class.
QColor meanUnderWindow(const QImage& image) {
    double r = 0, g = 0, b = 0;
    for (int y = kWindow.top(); y <= kWindow.bottom(); ++y)
        for (int x = kWindow.left(); x <= kWindow.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
        }
    const double n = double(kWindow.width()) * kWindow.height();
    return QColor(int(r / n), int(g / n), int(b / n));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString kind = argc == 3 ? QString::fromLatin1(argv[1]) : QString();
    if (kind != QLatin1String("id_card") && kind != QLatin1String("face")) {
        std::fprintf(stderr, "usage: sample_pictures id_card|face <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[2]);
        return 1;
    }
    if (kind == QLatin1String("face")) return samples::drawFaces(out);
    for (const Sample& sample : kSamples) {
        QImage image(kFrame, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        sample.draw(painter);
        painter.end();
        const QString path = out.filePath(QString::fromLatin1(sample.file));
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const QColor mean = meanUnderWindow(image);
        std::printf("%s: mean colour under the window (%d, %d, %d)\n", sample.file, mean.red(), mean.green(),
                    mean.blue());
    }
    return 0;
}
