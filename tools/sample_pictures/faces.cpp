// The face pictures of the liveness step: drawn people in front of a wall, placed where the oval of the
// video page of a 390 x 844 screen (liveness_face_bg, centred 395 px down) sees a 720 x 1280 portrait
// frame, and a short video of one of them turning the head as the page's guidance asks.
//
// The face check crops the frame to (64, 262, 592, 755) and the stand-in models decide by colour
// (tools/model_writer/README.md): a face is a skin-coloured blob; a large light-blue area in the lower
// half of the crop reads as a mask, black covering the upper half as sunglasses, green over much of the
// crop as a covered face; a face whose box covers less than a quarter of the crop is too small. The
// clothes, hair and walls are chosen so that only the intended cue is present: a burgundy top, dark
// brown hair, a grey-blue wall.
#include "faces.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/virtual_camera/VideoFile.h"

namespace samples {
namespace {

constexpr QSize kFrame(720, 1280);
constexpr double kPi = 3.14159265358979323846;

const QColor kSkin(236, 188, 158);
const QColor kSkinShade(218, 166, 134);
const QColor kBrownHair(62, 42, 32);
const QColor kBlackHair(16, 14, 14);
const QColor kNavy(48, 58, 92);
const QColor kScrubs(150, 200, 240);
const QColor kGreen(40, 170, 70);

enum class Extra { none, mask, sunglasses, scarf };

// One person, in frame pixels; `turn` runs from -1 (head turned to the picture's left) to 1.
struct Person {
    QPointF face{360, 607};
    QSizeF size{374, 473};
    double turn = 0;
    QColor hair = kBrownHair;
    QColor clothes = kNavy;
    bool longHair = false;
    Extra extra = Extra::none;
};

void wall(QPainter& p) {
    QLinearGradient light(0, 0, 0, kFrame.height());
    light.setColorAt(0, QColor(206, 214, 224));
    light.setColorAt(1, QColor(186, 196, 210));
    p.fillRect(QRect(QPoint(0, 0), kFrame), light);
    // A picture frame and a shelf line, so the room reads as a room.
    p.setPen(QPen(QColor(170, 180, 196), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(70, 90, 150, 110));
    p.drawLine(QPointF(0, 1120), QPointF(kFrame.width(), 1120));
}

void body(QPainter& p, const Person& person) {
    const double cx = person.face.x(), w = person.size.width(), h = person.size.height();
    const double chin = person.face.y() + h / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(person.clothes);
    // Shoulders, and a high collar up to the chin (no skin below the face).
    p.drawRoundedRect(QRectF(cx - w * 1.05, chin + h * 0.16, w * 2.1, h * 1.4), w * 0.45, w * 0.45);
    p.drawRoundedRect(QRectF(cx - w * 0.3, chin - h * 0.06, w * 0.6, h * 0.35), w * 0.12, w * 0.12);
    p.setBrush(person.clothes.darker(115));
    p.drawRect(QRectF(cx - w * 0.3, chin + h * 0.05, w * 0.6, h * 0.03));
}

void hairBehind(QPainter& p, const Person& person) {
    const double cx = person.face.x(), cy = person.face.y(), w = person.size.width(), h = person.size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(person.hair);
    if (person.longHair)
        p.drawRoundedRect(QRectF(cx - w * 0.72, cy - h * 0.56, w * 1.44, h * 1.1), w * 0.5, w * 0.5);
    else
        p.drawEllipse(QRectF(cx - w * 0.56, cy - h * 0.6, w * 1.12, h * 0.8));
}

void head(QPainter& p, const Person& person) {
    const double cx = person.face.x(), cy = person.face.y(), w = person.size.width(), h = person.size.height();
    const double t = person.turn;
    p.setPen(Qt::NoPen);
    p.setBrush(kSkin);
    // Ears: the one the head turns away from shows more.
    const double earW = w * 0.12, earH = h * 0.2;
    p.drawEllipse(QRectF(cx - w * 0.5 - earW * (0.55 + 0.3 * t), cy - earH * 0.55, earW * (1 + 0.4 * t), earH));
    p.drawEllipse(QRectF(cx + w * 0.5 - earW * (0.45 - 0.3 * t), cy - earH * 0.55, earW * (1 - 0.4 * t), earH));
    p.drawEllipse(QRectF(cx - w / 2, cy - h / 2, w, h));
    // The fringe.
    p.setBrush(person.hair);
    QPainterPath fringe;
    fringe.moveTo(cx - w * 0.5, cy - h * 0.12);
    fringe.cubicTo(cx - w * 0.52, cy - h * 0.62, cx + w * 0.52, cy - h * 0.62, cx + w * 0.5, cy - h * 0.12);
    fringe.cubicTo(cx + w * (0.3 + 0.1 * t), cy - h * 0.36, cx - w * (0.3 - 0.1 * t), cy - h * 0.38,
                   cx - w * 0.5, cy - h * 0.12);
    p.drawPath(fringe);
}

// Eyes, brows, nose and mouth, moved sideways with the turn; the far eye narrows.
void features(QPainter& p, const Person& person) {
    const double w = person.size.width(), h = person.size.height(), t = person.turn;
    const double cx = person.face.x() + t * w * 0.2, cy = person.face.y();
    const double eyeY = cy - h * 0.05;
    for (int side : {-1, 1}) {
        const double narrowing = 1 - 0.35 * std::max(0.0, side * t);
        const double ex = cx + side * w * 0.19 * (1 - 0.25 * std::abs(t));
        const double ew = w * 0.17 * narrowing, eh = h * 0.07;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 248));
        p.drawEllipse(QPointF(ex, eyeY), ew / 2, eh / 2);
        p.setBrush(QColor(58, 40, 30));
        p.drawEllipse(QPointF(ex + t * ew * 0.18, eyeY), eh * 0.42 * narrowing, eh * 0.42);
        p.setBrush(QColor(10, 10, 10));
        p.drawEllipse(QPointF(ex + t * ew * 0.18, eyeY), eh * 0.2, eh * 0.2);
        p.setPen(QPen(QColor(54, 36, 28), h * 0.022, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(ex - ew * 0.55, eyeY - h * 0.085), QPointF(ex + ew * 0.5, eyeY - h * 0.1));
    }
    // Nose: a shaded ridge and its tip, towards the turn.
    p.setPen(QPen(kSkinShade, w * 0.022, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx + t * w * 0.02, eyeY + h * 0.04), QPointF(cx + t * w * 0.06, cy + h * 0.16));
    p.setPen(Qt::NoPen);
    p.setBrush(kSkinShade);
    p.drawEllipse(QPointF(cx + t * w * 0.05, cy + h * 0.17), w * 0.06, h * 0.03);
    // Mouth.
    p.setBrush(QColor(176, 78, 76));
    QPainterPath mouth;
    const double my = cy + h * 0.29, mw = w * 0.24 * (1 - 0.2 * std::abs(t));
    mouth.moveTo(cx - mw / 2, my);
    mouth.cubicTo(cx - mw / 4, my - h * 0.03, cx + mw / 4, my - h * 0.03, cx + mw / 2, my);
    mouth.cubicTo(cx + mw / 4, my + h * 0.05, cx - mw / 4, my + h * 0.05, cx - mw / 2, my);
    p.drawPath(mouth);
}

void extras(QPainter& p, const Person& person) {
    const double cx = person.face.x(), cy = person.face.y(), w = person.size.width(), h = person.size.height();
    switch (person.extra) {
        case Extra::none: return;
        case Extra::mask: {
            // A surgical mask over the mouth and chin, from ear to ear.
            p.setPen(QPen(kScrubs.darker(120), 3));
            p.setBrush(kScrubs);
            p.drawRoundedRect(QRectF(cx - w * 0.5, cy + h * 0.2, w, h * 0.36), w * 0.14, w * 0.14);
            p.setPen(QPen(kScrubs.darker(125), 2));
            for (int k = 1; k <= 2; ++k)
                p.drawLine(QPointF(cx - w * 0.42, cy + h * (0.2 + 0.11 * k)), QPointF(cx + w * 0.42, cy + h * (0.2 + 0.11 * k)));
            return;
        }
        case Extra::sunglasses: {
            p.setPen(QPen(QColor(20, 20, 20), 6));
            p.setBrush(QColor(12, 12, 14));
            const double gy = cy - h * 0.05;
            p.drawRoundedRect(QRectF(cx - w * 0.41, gy - h * 0.06, w * 0.36, h * 0.12), 20, 20);
            p.drawRoundedRect(QRectF(cx + w * 0.05, gy - h * 0.06, w * 0.36, h * 0.12), 20, 20);
            p.drawLine(QPointF(cx - w * 0.05, gy - h * 0.02), QPointF(cx + w * 0.05, gy - h * 0.02));
            return;
        }
        case Extra::scarf: {
            // A scarf wound up over the chin to the lower lip.
            p.setPen(QPen(kGreen.darker(125), 4));
            p.setBrush(kGreen);
            p.drawRoundedRect(QRectF(cx - w * 0.6, cy + h * 0.27, w * 1.2, h * 0.45), w * 0.18, w * 0.18);
            for (int k = 1; k <= 2; ++k)
                p.drawLine(QPointF(cx - w * 0.55, cy + h * (0.27 + 0.14 * k)), QPointF(cx + w * 0.55, cy + h * (0.27 + 0.14 * k)));
            return;
        }
    }
}

void person(QPainter& p, const Person& who) {
    hairBehind(p, who);
    body(p, who);
    head(p, who);
    features(p, who);
    extras(p, who);
}

struct Picture {
    const char* file;
    const char* expected;  // the stand-in models' liveness verdict
    std::function<void(QPainter&)> draw;
};

Person withTurn(double turn) {
    Person who;
    who.turn = turn;
    return who;
}

const Picture kPictures[] = {
    {"01-face.png", "VALID", [](QPainter& p) { person(p, Person{}); }},
    {"02-far-away.png", "SMALL_FACE",
     [](QPainter& p) {
         Person who;
         who.size = {190, 240};
         who.face = {360, 635};
         person(p, who);
     }},
    {"03-two-faces.png", "TWO_FACE",
     [](QPainter& p) {
         Person left, right;
         left.size = right.size = {170, 215};
         left.face = {230, 600};
         right.face = {490, 640};
         right.hair = QColor(92, 52, 30);
         right.clothes = QColor(70, 60, 60);
         right.longHair = true;
         person(p, left);
         person(p, right);
     }},
    {"04-no-face.png", "NO_FACE", [](QPainter&) {}},
    {"05-mask.png", "MASK",
     [](QPainter& p) {
         Person who;  // a little closer: the mask hides the lower face
         who.size *= 1.15;
         who.clothes = kScrubs;
         who.extra = Extra::mask;
         person(p, who);
     }},
    {"06-sunglasses.png", "SUNGLASSES",
     [](QPainter& p) {
         Person who;
         who.hair = kBlackHair;
         who.longHair = true;
         who.extra = Extra::sunglasses;
         person(p, who);
     }},
    {"07-covered.png", "COVER",
     [](QPainter& p) {
         Person who;  // a little closer: the scarf hides the lower face
         who.size *= 1.15;
         who.clothes = kGreen.darker(110);
         who.extra = Extra::scarf;
         person(p, who);
     }},
    {"08-turned-left.png", "VALID", [](QPainter& p) { person(p, withTurn(-1)); }},
    {"09-turned-right.png", "VALID", [](QPainter& p) { person(p, withTurn(1)); }},
};

QImage render(const std::function<void(QPainter&)>& draw) {
    QImage image(kFrame, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    wall(painter);
    draw(painter);
    painter.end();
    return image;
}

// The camera frame of a picture, as an iOS camera lays it out (one BGRA plane).
ekyc::sdk::CameraImage bgraFrame(const QImage& image) {
    ekyc::sdk::CameraImage frame;
    frame.format = ekyc::sdk::ImageFormatGroup::bgra8888;
    frame.width = image.width();
    frame.height = image.height();
    ekyc::sdk::Plane plane;
    plane.bytesPerRow = int(image.bytesPerLine());
    plane.bytesPerPixel = 4;
    plane.bytes.assign(image.constBits(), image.constBits() + image.sizeInBytes());
    frame.planes.push_back(std::move(plane));
    return frame;
}

// The head's turn over the video: straight, left, right, straight again, eased between.
double turnAt(double seconds) {
    struct Key {
        double at, turn;
    };
    const Key keys[] = {{0, 0}, {1.5, 0}, {2.5, -1}, {4.0, -1}, {5.5, 1}, {7.0, 1}, {8.0, 0}, {10.0, 0}};
    for (std::size_t k = 1; k < std::size(keys); ++k) {
        if (seconds > keys[k].at) continue;
        const double f = (seconds - keys[k - 1].at) / (keys[k].at - keys[k - 1].at);
        const double eased = 0.5 - 0.5 * std::cos(f * kPi);
        return keys[k - 1].turn + (keys[k].turn - keys[k - 1].turn) * eased;
    }
    return 0;
}

bool writeVideo(const QString& path) {
    constexpr int kFps = 30;
    constexpr double kSeconds = 10;
    try {
        ekyc::Mp4Writer writer(path, kFrame, kFps);
        for (int n = 0; n < int(kSeconds * kFps); ++n) {
            const double t = double(n) / kFps;
            Person who = withTurn(turnAt(t));
            // Breathing and a little sway, as a person holding a phone does.
            who.face += QPointF(4 * std::sin(t * 1.3), 3 * std::sin(t * 2.1));
            writer.write(bgraFrame(render([&](QPainter& p) { person(p, who); })));
        }
        writer.finish();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), e.what());
        return false;
    }
    return true;
}

}  // namespace

int drawFaces(const QDir& out) {
    for (const Picture& picture : kPictures) {
        const QImage image = render(picture.draw);
        const QString path = out.filePath(QString::fromLatin1(picture.file));
        if (!image.convertToFormat(QImage::Format_RGB32).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s: the stand-in models answer %s\n", picture.file, picture.expected);
    }
    const QString video = out.filePath(QStringLiteral("10-turning-head.mp4"));
    if (!writeVideo(video)) return 1;
    std::printf("10-turning-head.mp4: 10 s, straight, left, right, straight\n");
    return 0;
}

}  // namespace samples
