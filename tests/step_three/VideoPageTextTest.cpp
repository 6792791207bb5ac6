// The video page's message line and countdown are repainted with every camera frame from a text layout
// they keep; they must paint exactly what plain labels of their size paint, whatever the text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "app/EKycApp.h"
#include "app/StepRouter.h"
#include "components/EKycMediumText.h"
#include "helpers/app_config.h"
#include "platform/BinaryMessenger.h"
#include "platform/MethodChannel.h"
#include "platform/Navigator.h"
#include "step_three/EKycStepThreeLiveness.h"
#include "step_three/EKycStepThreeLivenessNotifier.h"
#include "support/TestSupport.h"

namespace ekyc::test {
namespace {

QImage painted(QWidget& label) {
    QImage image = patternedImage(label.size());
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

const QString kPartner = QStringLiteral("VIDEO_PAGE_TEXT");
const char* const kConfig = R"({"partner_code":"VIDEO_PAGE_TEXT"})";

class VideoPageText : public ::testing::Test {
protected:
    void SetUp() override {
        BinaryMessenger::setDefaultMessenger(&messenger_.moduleSide());
        MethodChannel(QStringLiteral("config"), &messenger_.hostSide()).setMethodCallHandler([](const MethodCall&) {
            return QVariant(QString::fromLatin1(kConfig));
        });
        MethodChannel(QStringLiteral("event"), &messenger_.hostSide()).setMethodCallHandler([](const MethodCall&) {
            return QVariant();
        });
        app_ = std::make_unique<EKycApp>(std::vector<CameraDescription>{});
        app_->window().show();
        app_->window().navigator().push(
            createStepScreen(app_->buildContext(), {StepScreen::stepThreeLiveness, {}}));
        page_ = qobject_cast<EKycStepThreeLiveness*>(app_->window().navigator().topRoute()->content());
        ASSERT_TRUE(page_);
        ASSERT_TRUE(waitUntil([this] { return page_->isVisible() && page_->width() > 0; }));
        // The first page's request for the host's configuration is answered before the module goes.
        ASSERT_TRUE(waitUntil([] { return AppConfig::instance().partnerCode() == kPartner; }));
    }
    void TearDown() override {
        app_.reset();
        BinaryMessenger::setDefaultMessenger(nullptr);
    }

    QLabel* label(const char* name) const { return page_->findChild<QLabel*>(QLatin1String(name)); }

    LocalBinaryMessenger messenger_;
    std::unique_ptr<EKycApp> app_;
    QPointer<EKycStepThreeLiveness> page_;
};

}  // namespace

TEST_F(VideoPageText, TheMessageAndTheCountdownPaintWhatPlainLabelsPaint) {
    struct Line {
        const char* label;
        Qt::Alignment alignment;
    };
    const Line lines[] = {{"message", Qt::AlignLeft}, {"countdown", Qt::AlignHCenter}};
    const char* const texts[] = {
        "Vui lòng đưa mặt vào khung hình",
        "Vui lòng ấn nút quay",
        "Xuất hiện nhiều khuôn mặt trong hình",
        "Đang xử lý video",
        "00:07",
        "00:0",
        "  leading and trailing blanks  ",
        "Dòng một\nDòng hai",
        // Wrapped over more lines than the bubble holds: the lines below are cut off.
        "Quý khách đã thử quá số lần cho phép, quý khách vui lòng thử lại hoặc đến quầy giao dịch/chi nhánh gần "
        "nhất để đăng ký tài khoản. Quý khách đã thử quá số lần cho phép.",
        "ỄỒẪẴỖỘẤ ẼÕ",
    };
    // The bubble at its tallest: the message line holds three lines and cuts the rest.
    app_->providers().read<EKycStepThreeLivenessNotifier>().setLivenessMessage(QString::fromUtf8(texts[8]));
    ASSERT_EQ(label("message")->height(), 90);
    for (const Line& line : lines) {
        QLabel* shown = label(line.label);
        ASSERT_TRUE(shown) << line.label;
        const QSize size = shown->size();
        for (const char* text : texts) {
            const QString trace = QLatin1String(line.label) + QStringLiteral(": ") + QString::fromUtf8(text);
            SCOPED_TRACE(trace.toStdString());
            shown->setText(QString::fromUtf8(text));
            EKycMediumText plain(QString::fromUtf8(text), 14, QFont::Normal, QFont::StyleNormal, line.alignment);
            plain.resize(size);
            EXPECT_TRUE(painted(*shown) == painted(plain));
        }
    }
}

}  // namespace ekyc::test
