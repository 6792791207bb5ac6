// The review pages on their own: the rows each answer shows, and what the two buttons do.
#include <QLabel>
#include <QPainter>

#include "CaptureFixture.h"
#include "components/EKycLabelInfoCMND.h"
#include "step_three/EKycStepThreeCameraReview.h"

namespace ekyc::test {
namespace {

class Review : public CaptureFixture {
protected:
    // A fixed blue picture with one lighter rectangle, so every review page gets the same crop to
    // show.
    static QImage crop() {
        QImage image(543, 346, QImage::Format_RGBA8888);
        image.fill(QColor(22, 44, 214));
        QPainter painter(&image);
        painter.fillRect(30, 80, 110, 140, QColor(205, 215, 235));
        return image;
    }
    // The labels of the information rows, in order.
    QStringList rowLabels() const {
        QStringList labels;
        // Collects the text of every QLabel named "label" under the page on top.
        for (auto* label : top()->findChildren<QLabel*>(QStringLiteral("label"))) labels << label->text();
        return labels;
    }
    // Collects the texts of the QLabels named "value", which the tests compare by position with
    // rowLabels.
    QStringList rowValues() const {
        QStringList values;
        for (auto* value : top()->findChildren<QLabel*>(QStringLiteral("value"))) values << value->text();
        return values;
    }
};

}  // namespace

TEST_F(Review, AnOldCardHasNoExpiryDateAnyOtherTypeShowsTheFrontAnswers) {
    start();
    struct Case {
        const char* type;
        QStringList labels;
    };
    // An "old_back" type drops the expiry row, leaving two rows. "chip_back" and an empty type
    // both show three rows, as any other type would.
    const Case cases[] = {
        {"old_back", {"Ngày cấp", "Nơi cấp"}},
        {"chip_back", {"Ngày cấp", "Ngày hết hạn", "Nơi cấp"}},
        {"", {"Ngày cấp", "Ngày hết hạn", "Nơi cấp"}},
    };
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the card type it came from.
        SCOPED_TRACE(c.type);
        navigator().push(new EKycStepThreeBackCameraReview(context(), crop(), "15/08/2021", "01/01/2035",
                                                           "CỤC QUẢN LÝ THẺ MẪU", QString::fromLatin1(c.type)));
        ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCameraReview")));
        EXPECT_EQ(rowLabels(), c.labels);
        const QStringList values = rowValues();
        ASSERT_EQ(values.size(), c.labels.size());
        // Only with three rows does index 1 hold the expiry date; with two rows index 1 is the
        // place.
        if (c.labels.size() == 3) {
            EXPECT_EQ(values[1], "01/01/2035");
        }
        // An empty type is named "empty_type" in the screenshot, so its file name does not end in
        // a bare underscore.
        shot(QStringLiteral("step3_back_review_") + (*c.type ? QString::fromLatin1(c.type) : QStringLiteral("empty_type")));
        // Popping returns to the same page underneath, so each case starts from the same stack.
        navigator().pop();
    }
}

TEST_F(Review, EmptyValuesShowEmptyLinesAndALongPlaceWraps) {
    start();
    // The three front answers are given as empty strings.
    navigator().push(new EKycStepThreeFrontCameraReview(context(), crop(), {}, {}, {}));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    EXPECT_EQ(rowLabels(), (QStringList{"Họ và tên", "Số CMND/ CCCD", "Ngày sinh"}));
    EXPECT_EQ(rowValues(), (QStringList{"", "", ""}));
    shot(QStringLiteral("step3_front_review_empty"));

    const QString place = QStringLiteral("CỤC CẢNH SÁT QUẢN LÝ HÀNH CHÍNH VỀ TRẬT TỰ XÃ HỘI, THÀNH PHỐ HỒ CHÍ MINH");
    navigator().push(new EKycStepThreeBackCameraReview(context(), crop(), "15/08/2021", "", place, "chip_back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCameraReview")));
    // Looks up the single info box by type, with no object name.
    auto* box = need<EKycLabelInfoCMND>(QString());
    ASSERT_TRUE(box);
    // The box spans the window less 96 px in all, so a 390 px wide window gives 294 px.
    EXPECT_EQ(box->width(), window()->width() - 96);
    auto* value = box->findChild<QLabel*>(QStringLiteral("value"));
    ASSERT_TRUE(value);
    // A label more than two line heights tall, less 2 px of slack, holds at least two lines.
    EXPECT_GT(value->height(), 2 * QFontMetrics(value->font()).height() - 2) << "wraps onto more lines";
    EXPECT_LE(value->width(), window()->width() - 96);
    shot(QStringLiteral("step3_back_review_long_place"));
}

TEST_F(Review, RetakeClearsTheCropAndGoesBack) {
    start();
    // A back crop is stored first so that the retake can be seen to clear it.
    holder().setCapturedBackImage(crop());
    navigator().push(new EKycStepThreeBackCameraReview(context(), crop(), "15/08/2021", "", "Hà Nội", "chip_back"));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCameraReview")));
    click(need(QStringLiteral("retake")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThree")));
    EXPECT_FALSE(holder().isCapturedBackImage());
    EXPECT_TRUE(holder().capturedBackImage().isNull());
    // The retake sends exactly one event, and it is the retry event.
    EXPECT_EQ(eventNames(), QStringList{"REGISTER_eKYC_OCR_CMND_B_RETRY"});
}

}  // namespace ekyc::test
