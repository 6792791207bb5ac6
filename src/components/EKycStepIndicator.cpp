/*
 * Paints the step circles and connectors directly and puts the title and back arrow in a child
 * stack under them. The height follows the title. titleRect decides whether the title fits on one
 * line clear of the arrow or wraps in a narrower band, titleHeight feeds sizeHint, and resizeEvent
 * re-places the stack and asks for a new layout when the wrapped height changes with the width.
 */
#include "components/EKycStepIndicator.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycScreen.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"

namespace ekyc {
namespace {

// These constants give a row of 22 + 9 + 4 × (28 + 9 + 22 + 9) = 303 px, trailing gap included,
// and paintEvent centres that row.
constexpr int kMarks = 5;
constexpr int kCircle = 22;
constexpr int kGap = 9;
constexpr int kConnector = 28;
constexpr int kBelowMarks = 25;
// Mark 1: circle + gap; marks 2..5: connector + gap + circle + gap.
constexpr int kRowWidth = kCircle + kGap + (kMarks - 1) * (kConnector + kGap + kCircle + kGap);

constexpr int kBackLeft = 16;
constexpr int kBackSize = 24;

QFont titleFont() { return EKycFonts::font(EKycFonts::kSemiBold, 16, QFont::DemiBold); }

// The title is centred across the full width. A title too wide to pass the back arrow (the wide
// fallback font makes the longest ones so) wraps in the width between the arrow and its mirror.
QRect titleRect(int width, const QString& title) {
    const QFontMetrics metrics(titleFont());
    // clear is the arrow's right edge plus 4 px (16 + 24 + 4 = 44). At a width of 375, a title up
    // to 287 px wide stays on one line.
    const int clear = kBackLeft + kBackSize + 4;
    if (metrics.horizontalAdvance(title) <= width - 2 * clear) return {0, 0, width, metrics.height()};
    // qMax keeps the wrapping width positive on a very narrow widget. The 10000-px box only lets
    // boundingRect measure every wrapped line, and the height never drops below one line.
    const int narrow = qMax(1, width - 2 * clear);
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, narrow, 10000), Qt::AlignHCenter | Qt::TextWordWrap, title);
    return {clear, 0, narrow, qMax(metrics.height(), wrapped.height())};
}

// The stack under the marks: the title centred across the full width, clipping the back arrow
// that sits 2 px above its top.
class TitleStack : public QWidget {
public:
    TitleStack(QString title, std::function<void()> onBack, QWidget* parent)
        : QWidget(parent), title_(std::move(title)) {
        auto* back = new BackButton(std::move(onBack), this);
        // At y = -2, the arrow's top two rows fall outside the stack and are clipped.
        back->setGeometry(kBackLeft, -2, kBackSize, kBackSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(titleFont());
        painter.setPen(AppConfig::instance().getColor());
        painter.drawText(titleRect(width(), title_), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title_);
    }

private:
    class BackButton : public AssetImage {
    public:
        BackButton(std::function<void()> onBack, QWidget* parent)
            : AssetImage(QStringLiteral("./assets/images/ic_back.png"), QSize(24, 24), ImageFit::contain, parent),
              onBack_(std::move(onBack)) {
            setObjectName(QStringLiteral("back"));
            setCursor(Qt::PointingHandCursor);
        }

    protected:
        // A tap counts only when a left press and its release both land on the arrow; any release
        // clears the press.
        void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
        void mouseReleaseEvent(QMouseEvent* event) override {
            const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
            pressed_ = false;
            if (tap && onBack_) onBack_();
        }

    private:
        std::function<void()> onBack_;
        bool pressed_ = false;
    };

    QString title_;
};

}  // namespace

QString EKycStepIndicator::titleFor(int step) {
    switch (step) {
        case 1: return QStringLiteral("Bước 1: Thông tin cơ bản");
        case 2: return QStringLiteral("Bước 2: Chọn số tài khoản mong muốn");
        case 3: return QStringLiteral("Bước 3: Chụp CMND/ CCCD và quay video");
        case 4: return QStringLiteral("Bước 4: Thông tin bổ sung và dịch vụ");
        case 5: return QStringLiteral("Thành công");
        default: return QString();
    }
}

EKycStepIndicator::EKycStepIndicator(int step, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), step_(step), titleStack_(new TitleStack(titleFor(step), std::move(onBack), this)) {
    titleStack_->setObjectName(QStringLiteral("titleStack"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Before the first layout the width is still zero, so the screen width stands in for it.
int EKycStepIndicator::titleHeight() const {
    // An empty title still takes one line, like an empty text.
    return titleRect(width() > 0 ? width() : ekycScreenWidth(this), titleFor(step_)).height();
}

QSize EKycStepIndicator::sizeHint() const {
    return {ekycScreenWidth(this), kCircle + kBelowMarks + titleHeight()};
}

void EKycStepIndicator::resizeEvent(QResizeEvent* event) {
    // The stack sits below the circles and the 25-px gap. updateGeometry is called only when the
    // hinted height differs, so an unchanged height does not start another layout pass.
    titleStack_->setGeometry(0, kCircle + kBelowMarks, width(), titleHeight());
    if (sizeHint().height() != height()) updateGeometry();  // the title wraps differently at this width
    QWidget::resizeEvent(event);
}

void EKycStepIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor brand = AppConfig::instance().getColor();
    const QColor grey = colors::color(colors::kInactiveStep);
    const QColor greyLine = colors::color(colors::kLabel);
    painter.setFont(EKycFonts::defaultFont(14));

    // Whole pixels keep the 1-px connectors crisp.
    int x = (width() - kRowWidth) / 2;
    for (int mark = 1; mark <= kMarks; ++mark) {
        // The marks up to and including the current step, and the connector leading into each of
        // them, take the brand colour.
        const bool active = step_ >= mark;
        if (mark > 1) {
            // (kCircle - 1) / 2 = 10 puts the 1-px line through the circles' middle row. x then
            // moves past the connector and its gap to the circle.
            painter.fillRect(QRect(x, (kCircle - 1) / 2, kConnector, 1), active ? brand : greyLine);
            x += kConnector + kGap;
        }
        const QRect circle(x, 0, kCircle, kCircle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(active ? brand : grey);
        painter.drawEllipse(circle);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, QString::number(mark));
        x += kCircle + kGap;
    }
}

}  // namespace ekyc
