/*
 * Builds the pages that show a photographed side of the identity document after the card check
 * accepted it: a heading, the crop as it looks after JPEG encoding and decoding, a rounded card of
 * label and value rows, a note and two buttons. The base constructor lays out the column up to the
 * empty card. Each subclass constructor then fills the card through addRow and addSeparator and
 * must call finish last, because finish closes the card and appends the note and buttons after it.
 * Retake logs an event, drops the side's crop from the notifier and closes the page; continue logs
 * an event and pushes the next screen: the back capture screen after the front, the liveness
 * instruction step after the back.
 */
#include "step_three/EKycStepThreeCameraReview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/StepRouter.h"
#include "components/EKycButtonAction.h"
#include "components/EKycButtonActionNoBg.h"
#include "components/EKycColors.h"
#include "components/EKycLabelInfo.h"
#include "components/EKycLabelInfoCMND.h"
#include "components/EKycMediumText.h"
#include "components/EKycRoundedBox.h"
#include "helpers/EventHelper.h"
#include "platform/Navigator.h"
#include "step_three/EKycStepThreeCamera.h"
#include "step_three/EKycStepThreeNotifier.h"

namespace ekyc {
namespace {

constexpr QRgb kCardFill = 0xFFF6F6F6;
constexpr QRgb kSeparator = 0xFFF3F3F3;

// The sent crop in a rounded box, scaled to fit it.
class ReviewImage : public QWidget {
public:
    ReviewImage(const QImage& image, QSize size) : image_(image) {
        setFixedSize(size);
        setObjectName(QStringLiteral("reviewImage"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The 8 px rounded clip is set before any drawing, so the scaled image's corners are cut
        // to the box's shape.
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        // A null crop leaves the box empty, since nothing fills its background.
        if (image_.isNull()) return;
        // Fits the whole image without cropping, e.g. a 1000 x 630 crop in a 259 x 160 box becomes
        // about 254 x 160 and is centred, starting about 2.5 px from the left and 0 px from the
        // top.
        const QSizeF shown = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

// The crop as the back end received it: JPEG at quality 100, decoded again.
QImage asSent(const QImage& image) {
    // A null image skips the encoding and comes back null.
    if (image.isNull()) return image;
    QImage decoded;
    // If decoding fails, decoded stays null and ReviewImage paints nothing.
    decoded.loadFromData(EKycStepThreeNotifier::encodeJpeg(image), "JPG");
    return decoded;
}

}  // namespace

EKycStepThreeCameraReview::EKycStepThreeCameraReview(BuildContext context, const QImage& image, const QString& title)
    : EKycPage(context), body_(new QWidget) {
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(47);
    auto* heading = new EKycMediumText(title, 16, QFont::DemiBold, QFont::StyleNormal, Qt::AlignHCenter);
    heading->setObjectName(QStringLiteral("title"));
    column->addWidget(sideGaps(heading));
    column->addSpacing(16);
    const int width = context.screenSize().width();
    // The image box is the screen width less 116 px by a fixed 160 px, e.g. 259 x 160 on a 375 px
    // screen.
    column->addWidget(centredRow(new ReviewImage(asSent(image), QSize(width - 116, 160))));
    column->addSpacing(16);

    const QColor fill = colors::color(kCardFill);
    auto* info = new EKycRoundedBox(fill, fill, 1, EKycRoundedBox::Radii::all(14));
    info->setObjectName(QStringLiteral("infoCard"));
    info->setContentsMargins(0, 0, 0, 0);  // the rows run over the border: it is the fill's own colour
    card_ = new QVBoxLayout(info);
    // No top or bottom margin: the vertical gaps come only from the 16 px spacing each row and
    // separator adds above itself, plus the closing one from finish.
    card_->setContentsMargins(16, 0, 16, 0);
    card_->setSpacing(0);
    column->addWidget(sideGaps(info));
    // body_ goes into the page's own column; resizeEvent keeps it at least as tall as the page.
    EKycPage::column()->addWidget(body_);
}

void EKycStepThreeCameraReview::addRow(const QString& label, const QString& value) {
    card_->addSpacing(16);
    card_->addWidget(new EKycLabelInfo(label, value, colors::color(colors::kValue)));
}

void EKycStepThreeCameraReview::addSeparator() {
    card_->addSpacing(16);
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, colors::color(kSeparator));
    line->setPalette(pal);
    card_->addWidget(line);
}

void EKycStepThreeCameraReview::finish() {
    // Closes the card with the same 16 px gap that sits above each row.
    card_->addSpacing(16);
    // Relies on body_'s layout being the QVBoxLayout made in the constructor.
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    column->addSpacing(16);
    column->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Vui lòng xác nhận để đảm bảo thông tin chính xác"),
                                                  14, QFont::Normal, QFont::StyleItalic, Qt::AlignLeft)));
    column->addSpacing(16);

    auto* retake = new EKycButtonActionNoBg(QStringLiteral("Chụp lại"), [this] { onRetake(); });
    retake->setObjectName(QStringLiteral("retake"));
    auto* next = new EKycButtonAction(QStringLiteral("Tiếp tục"), true, false, [this] { onContinue(); });
    next->setObjectName(QStringLiteral("continue"));
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(20);
    // Both buttons get stretch factor 1, so they share the row's width equally, 20 px apart.
    for (QWidget* button : {static_cast<QWidget*>(retake), static_cast<QWidget*>(next)}) {
        button->setFixedHeight(48);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    // The rest of the height, with the buttons in its middle.
    column->addStretch(1);
    column->addWidget(buttons);
    column->addStretch(1);
}

void EKycStepThreeCameraReview::resizeEvent(QResizeEvent* event) {
    EKycPage::resizeEvent(event);
    body_->setMinimumHeight(height());  // the page shows no scroll bars
}

EKycStepThreeFrontCameraReview::EKycStepThreeFrontCameraReview(BuildContext context, const QImage& image,
                                                               const QString& name, const QString& pid,
                                                               const QString& dob)
    : EKycStepThreeCameraReview(context, image, QStringLiteral("Xác nhận thông tin mặt trước CMND/ CCCD")) {
    setObjectName(QStringLiteral("EKycStepThreeFrontCameraReview"));
    // Rows and separators appear in call order, so finish has to come after them.
    addRow(QStringLiteral("Họ và tên"), name);
    addSeparator();
    addRow(QStringLiteral("Số CMND/ CCCD"), pid);
    addSeparator();
    addRow(QStringLiteral("Ngày sinh"), dob);
    finish();
}

void EKycStepThreeFrontCameraReview::onRetake() {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_F_RETRY"));
    // Drops the front crop held by the notifier, then closes this page, uncovering the capture
    // screen it was pushed over.
    context().read<EKycStepThreeNotifier>().clearCapturedFrontImage();
    close();
}

void EKycStepThreeFrontCameraReview::onContinue() {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_F"));
    // The back capture screen is pushed on top, so this review stays beneath it on the navigator.
    context().navigator().push(new EKycStepThreeBackCamera(context()));
}

EKycStepThreeBackCameraReview::EKycStepThreeBackCameraReview(BuildContext context, const QImage& image,
                                                             const QString& issueDate, const QString& doe,
                                                             const QString& issueLoc, const QString& type)
    : EKycStepThreeCameraReview(context, image, QStringLiteral("Xác nhận thông tin mặt sau CMND/ CCCD")) {
    setObjectName(QStringLiteral("EKycStepThreeBackCameraReview"));
    addRow(QStringLiteral("Ngày cấp"), issueDate);
    addSeparator();
    // An old identity card has no expiry date: its row leaves two separators 16 px apart.
    if (type != QLatin1String("old_back")) addRow(QStringLiteral("Ngày hết hạn"), doe);
    addSeparator();
    // The place row is a different widget from the one addRow builds, so its 16 px gap is added
    // here by hand.
    card()->addSpacing(16);
    auto* place = new EKycLabelInfoCMND(QStringLiteral("Nơi cấp"), issueLoc, colors::color(colors::kValue));
    card()->addWidget(place);
    finish();
}

void EKycStepThreeBackCameraReview::onRetake() {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_B_RETRY"));
    // Drops the back crop held by the notifier before closing back to the back capture screen.
    context().read<EKycStepThreeNotifier>().clearCapturedBackImage();
    close();
}

void EKycStepThreeBackCameraReview::onContinue() {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_B"));
    // Moves on to the liveness instruction step, built by createStepScreen with an empty second
    // argument.
    context().navigator().push(createStepScreen(context(), {StepScreen::livenessInstruction, {}}));
}

}  // namespace ekyc
