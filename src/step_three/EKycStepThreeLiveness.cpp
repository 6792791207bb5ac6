#include "step_three/EKycStepThreeLiveness.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>
#include <memory>

#include "components/EKycMediumText.h"
#include "platform/AssetImage.h"
#include "platform/CameraPreview.h"
#include "platform/ImageAssets.h"
#include "platform/Navigator.h"
#include "step_three/CaptureWidgets.h"
#include "step_three/EKycStepThreeLivenessNotifier.h"

namespace ekyc {
namespace {

using Holder = EKycStepThreeLivenessNotifier;

constexpr int kTopPanelTop = 68;
constexpr int kPanelWidth = 296;
constexpr int kBottomGap = 32;
constexpr int kRecordSize = 80;
constexpr int kCloseRowHeight = 16;
constexpr int kCloseIconSize = 24;

const QString kFaceFrame = QStringLiteral("./assets/images/liveness_face_bg.png");
const QString kMessageBackground = QStringLiteral("./assets/images/bg_liveness_msg.png");
const QString kAvatar = QStringLiteral("./assets/images/ic_liveness_avatar_1.png");
const QString kCloseIcon = QStringLiteral("./assets/images/ic_x.png");
const QString kSwitchIcon = QStringLiteral("./assets/images/ic_switch_camera.png");

// A tap area with a small icon in its top-left corner (the close button).
class CornerIconButton : public QAbstractButton {
public:
    CornerIconButton(const QString& asset, QSize area, QSize icon, QWidget* parent)
        : QAbstractButton(parent), icon_(asset, icon) {
        setFixedSize(area);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPixmap& pixmap = icon_.pixmap(devicePixelRatioF());
        if (!pixmap.isNull()) painter.drawPixmap(QRect(QPoint(0, 0), icon_.size()), pixmap);
    }

private:
    AssetPixmap icon_;
};

// A text over the live picture: repainted with every camera frame, so its layout (the shaping is most of
// what painting a text costs) is kept until its text, font or box changes. It paints what a plain-text
// QLabel paints: the lines QPainter::drawText lays out in the label's box, at the same places.
class SteadyText : public EKycMediumText {
public:
    using EKycMediumText::EKycMediumText;

protected:
    void paintEvent(QPaintEvent* event) override {
        const Qt::Alignment align = alignment();
        // Right-aligned or justified lines, margins and greyed text are drawn otherwise: the label paints those.
        if (align & (Qt::AlignRight | Qt::AlignJustify) || margin() != 0 || indent() > 0 || frameWidth() != 0 ||
            !isEnabled()) {
            EKycMediumText::paintEvent(event);
            return;
        }
        if (text().isEmpty()) return;
        QPainter painter(this);
        const QRect box = contentsRect();
        if (!layout_ || laidOutText_ != text() || laidOutFont_ != painter.font() || laidOutBox_ != box)
            layOut(painter, box);
        QStyleOption option;
        option.initFrom(this);
        painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));

        qreal top = 0;
        if (align & Qt::AlignBottom) top = box.height() - height_;
        else if (align & Qt::AlignVCenter) top = (box.height() - height_) / 2;
        const qreal left = (align & Qt::AlignHCenter) ? (box.width() - width_) / 2 : 0;
        if (!QRectF(box).contains(QRectF(box.x() + left, box.y() + top, width_, height_)))
            painter.setClipRect(box, Qt::IntersectClip);
        for (int i = 0; i < layout_->lineCount(); ++i) {
            const QTextLine line = layout_->lineAt(i);
            const qreal lineLeft = (align & Qt::AlignHCenter) ? (box.width() - line.horizontalAdvance()) / 2 : 0;
            line.draw(&painter, QPointF(box.x() + lineLeft, box.y() + top));
        }
    }

private:
    void layOut(const QPainter& painter, const QRect& box) {
        laidOutText_ = text();
        laidOutFont_ = painter.font();
        laidOutBox_ = box;
        QString shown = laidOutText_;
        for (QChar& c : shown) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
            else if (c == QLatin1Char('\n')) c = QChar::LineSeparator;
        }
        layout_ = std::make_unique<QTextLayout>(shown, laidOutFont_);
        QTextOption option;
        option.setTextDirection(laidOutText_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        if (!wordWrap()) option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
        const qreal leading = QFontMetricsF(laidOutFont_).leading();
        const qreal lineWidth = wordWrap() ? qMax<qreal>(0, box.width()) : 0x01000000;
        height_ = -leading;
        width_ = 0;
        layout_->beginLayout();
        for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
            line.setLineWidth(lineWidth);
            // Lines start on whole pixels and are as tall as their ascent and descent.
            height_ = qCeil(height_ + leading);
            line.setPosition(QPointF(0, height_));
            height_ += line.ascent() + line.descent() + (line.leadingIncluded() ? qMax<qreal>(0, line.leading()) : 0);
            width_ = qMax(width_, line.naturalTextWidth());
            if (height_ >= box.height()) break;  // the lines below would be cut off
        }
        layout_->endLayout();
    }

    std::unique_ptr<QTextLayout> layout_;
    QString laidOutText_;
    QFont laidOutFont_;
    QRect laidOutBox_;
    qreal height_ = 0;  // of the lines laid out
    qreal width_ = 0;   // of the widest
};

}  // namespace

EKycStepThreeLiveness::EKycStepThreeLiveness(BuildContext context) : EKycPage(context) {
    setObjectName(QStringLiteral("EKycStepThreeLiveness"));
    flow_ = new LivenessFlow(this);
    connect(flow_, &LivenessFlow::changed, this, &EKycStepThreeLiveness::refresh);
    build();
    flow_->start(context.screenSize());
    refresh();
    listenTo(context.read<Holder>());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, flow_, &LivenessFlow::didChangeAppLifecycleState);
}

EKycStepThreeLiveness::~EKycStepThreeLiveness() {
    // The flow stops before the widgets it redraws go.
    disconnect(flow_, nullptr, this, nullptr);
    flow_->leave();
}

void EKycStepThreeLiveness::build() {
    stage_ = new CaptureStage([this] { layoutStage(); });
    stage_->setObjectName(QStringLiteral("stage"));
    preview_ = new CameraPreview(stage_);
    preview_->setObjectName(QStringLiteral("preview"));
    // The face frame and the message bubble never change: they are painted with each frame of the
    // picture, in one repaint, not as widgets of their own.
    faceFrame_ = std::make_unique<AssetPainter>(kFaceFrame, ImageFit::fill);
    messageBackground_ = std::make_unique<AssetPainter>(kMessageBackground, ImageFit::contain);
    avatar_ = std::make_unique<AssetPainter>(kAvatar, ImageFit::cover);
    preview_->setOverlay([this](QPainter& painter) {
        faceFrame_->paint(painter);
        messageBackground_->paint(painter);
        avatar_->paint(painter);
    });

    countdownText_ = new SteadyText(QString(), 14, QFont::Normal, QFont::StyleNormal, Qt::AlignHCenter);
    countdownText_->setParent(stage_);
    countdownText_->setObjectName(QStringLiteral("countdown"));
    recordButton_ = new ShutterButton(stage_);
    recordButton_->setObjectName(QStringLiteral("record"));
    connect(recordButton_, &QAbstractButton::clicked, this, [this] { flow_->startVideoRecording(); });
    switch_ = new TapIcon(kSwitchIcon, QSize(24, 24), [this] { flow_->switchCamera(); }, stage_);
    switch_->setObjectName(QStringLiteral("switchCamera"));

    message_ = new SteadyText(QString(), 14);
    message_->setParent(stage_);
    message_->setObjectName(QStringLiteral("message"));
    // The close button: a 60 x 60 tap area with the icon in its top-left corner.
    close_ = new CornerIconButton(kCloseIcon, QSize(60, 60), QSize(kCloseIconSize, kCloseIconSize), stage_);
    connect(static_cast<QAbstractButton*>(close_), &QAbstractButton::clicked, this, [this] { flow_->onClose(); });
    close_->setObjectName(QStringLiteral("close"));

    column()->addWidget(stage_);
}

void EKycStepThreeLiveness::resizeEvent(QResizeEvent* event) {
    EKycPage::resizeEvent(event);
    stage_->setFixedHeight(height());  // the page shows no scroll bars
}

void EKycStepThreeLiveness::showEvent(QShowEvent* event) {
    EKycPage::showEvent(event);
    layoutStage();
    if (routeWatched_) return;
    if (Route* own = route()) {
        routeWatched_ = true;
        connect(own, &Route::completed, flow_, &LivenessFlow::leave);
    }
}

void EKycStepThreeLiveness::layoutStage() {
    if (!close_) return;  // still being built
    const int w = stage_->width();
    const int h = stage_->height();
    preview_->setGeometry(0, 0, w, h);
    faceFrame_->setBox(QRect(0, 0, w, AssetImage::naturalHeightForWidth(kFaceFrame, w)));

    // Bottom panel: the countdown, a gap, then the record button centred with the switch in the middle
    // of the box to its right.
    const int countdownHeight = countdownText_->heightForWidth(w);
    const int rowHeight = kRecordSize + 16;
    const int panelTop = h - kBottomGap - (countdownHeight + 16 + rowHeight);
    countdownText_->setGeometry(0, panelTop, w, countdownHeight);
    const int rowTop = panelTop + countdownHeight + 16;
    recordButton_->move(w / 2 - kRecordSize / 2, rowTop);
    const int boxLeft = w / 2 + 40;
    const int boxWidth = w / 2 - 40;
    switch_->move(boxLeft + (boxWidth - 24) / 2, rowTop + (rowHeight - 24) / 2);

    // Top panel: the close button, then the message bubble with the avatar and the message.
    const int left = (w - kPanelWidth) / 2;
    close_->move(left, kTopPanelTop);
    const int bubbleTop = kTopPanelTop + kCloseRowHeight + 4;
    messageBackground_->setBox(QRect(left, bubbleTop, kPanelWidth, 105));
    avatar_->setBox(QRect(left + 8, bubbleTop + (90 - 78) / 2, 78, 78));
    preview_->update();
    // The message's lines are counted at the width it is given.
    const int textLeft = left + 8 + 78 + 4;
    const int textWidth = kPanelWidth - 8 - 78 - 8 - 4;
    const int textHeight = std::min(message_->heightForWidth(textWidth), 90);
    message_->setGeometry(textLeft, bubbleTop + (90 - textHeight) / 2, textWidth, textHeight);
    close_->raise();
}

void EKycStepThreeLiveness::refresh() {
    const auto& holder = context().read<Holder>();
    const int state = holder.saptureButtonState();
    recordButton_->setLoading(state == Holder::kProcessing);
    recordButton_->setUsable(state == Holder::kReady);
    // A switch would end the recording and lose its film.
    switch_->setEnabled(!flow_->isRecording());
    if (message_->text() != holder.livenessMessage()) {
        message_->setText(holder.livenessMessage());
        layoutStage();
    }
    const QString countdown = QStringLiteral("00:0") + QString::number(flow_->countdown());
    if (countdownText_->text() != countdown) countdownText_->setText(countdown);
    const ScreenCamera& camera = flow_->camera();
    preview_->setController(camera.isInitialized() ? camera.controller() : nullptr);
}

}  // namespace ekyc
