// Step three walked on screen: introduction, front capture with a refusal and an accepted front,
// the front review with the values the back end read, back capture and review, then the next step.
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include "CaptureFixture.h"
#include "app/StepRouter.h"
#include "components/EKycLabelInfo.h"
#include "platform/TemporaryDirectory.h"
#include "step_three/CaptureWidgets.h"
#include "step_three/EKycStepThree.h"

namespace ekyc::test {
namespace {

// An empty subclass, so these tests are grouped under their own fixture name.
class CaptureWalk : public CaptureFixture {};

// Receives what the URL launcher opens.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // URLs in the order the handler received them.
    QList<QUrl> opened;
    // Q_INVOKABLE lets QDesktopServices::setUrlHandler call this method by its name "open".
    Q_INVOKABLE void open(const QUrl& url) { opened << url; }
};

// The values of the review's information rows, in order.
QStringList reviewValues(QWidget* review) {
    // Rows are matched either by cast to EKycLabelInfo or by the class name string
    // ekyc::EKycLabelInfoCMND. A row without a "value" label adds nothing.
    QStringList values;
    for (auto* row : review->findChildren<QWidget*>())
        if (qobject_cast<EKycLabelInfo*>(row) || row->metaObject()->className() == QByteArray("ekyc::EKycLabelInfoCMND"))
            if (auto* value = row->findChild<QLabel*>(QStringLiteral("value"))) values << value->text();
    return values;
}

}  // namespace

// Walks the whole step: one refused shot, the accepted front and its upload, the front review, the
// back capture and its review, then the liveness instruction.
TEST_F(CaptureWalk, IntroductionFrontRefusedAndAcceptedBackAndOnToTheLivenessStep) {
    start();
    shot(QStringLiteral("step3_introduction"));
    EKycStepThreeCameraScreen* front = openFrontCapture();
    ASSERT_TRUE(front);
    EXPECT_FALSE(bannerShown());
    shot(QStringLiteral("step3_front_live"));

    // The back of the card on the front screen.
    holdUp(kBack);
    shoot();
    // Showing the back of the card to the front screen only raises the wrong-side banner. The next
    // line checks that nothing reached the front upload path.
    EXPECT_EQ(bannerText(), QStringLiteral("Hãy sử dụng đúng mặt giấy tờ tùy thân"));
    EXPECT_TRUE(requestsTo(kFrontPath).empty());
    shot(QStringLiteral("step3_front_wrong_side"));

    holdUp(kFront);
    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    ASSERT_TRUE(waitForUpload());
    // Exactly one start event after the accepted front; the earlier refused shot sent none.
    EXPECT_EQ(eventNames().count(QStringLiteral("reg_ekyc_gttt_start")), 1);
    EXPECT_FALSE(holder().isCapturedFrontImage());
    EXPECT_FALSE(holder().isCaptureFrontCameraError());
    // Under the review the capture screen has no controller.
    EXPECT_FALSE(front->controller()) << "the camera is released under the review";

    // The upload: one part named "file", "front.jpeg" of type file/jpeg holding a JPEG of the crop.
    const auto uploads = requestsTo(kFrontPath);
    ASSERT_EQ(uploads.size(), 1u);
    const auto& part = uploads[0]["uploads"][0];
    EXPECT_EQ(part["name"], "file");
    EXPECT_EQ(part["fileName"], "front.jpeg");
    EXPECT_EQ(part["contentType"], "file/jpeg");
    // The content must begin with the JPEG start-of-image bytes ff d8 ff.
    EXPECT_EQ(part["contentHex"].get<std::string>().substr(0, 6), "ffd8ff");
    EXPECT_FALSE(QFile::exists(TemporaryDirectory::path() + "/front.jpg")) << "the photo goes after its upload";

    // The review shows what the back end read.
    const CaptureFrontResponseModel& answer = *holder().captureFrontResponseModel();
    EXPECT_EQ(answer.data.pid, pid);
    // The front review lists name, pid and date of birth in that order, as the back end answered
    // them.
    EXPECT_EQ(reviewValues(top()), (QStringList{answer.data.name, answer.data.pid, answer.data.dob}));
    shot(QStringLiteral("step3_front_review"));

    click(need(QStringLiteral("continue")));
    EXPECT_TRUE(eventNames().contains(QStringLiteral("REGISTER_eKYC_OCR_CMND_F")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCamera")));
    ASSERT_TRUE(waitForLivePicture());
    EKycStepThreeCameraScreen* back = expectCaptureScreen();
    ASSERT_TRUE(back);
    // The back screen is configured to validate a card back.
    EXPECT_EQ(back->sdkConfig().validationStep, sdk::ValidationStep::CARDBACK);
    shot(QStringLiteral("step3_back_live"));

    holdUp(kBack);
    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCameraReview")));
    ASSERT_TRUE(waitForUpload());
    const auto backUploads = requestsTo(kBackPath);
    ASSERT_EQ(backUploads.size(), 1u);
    EXPECT_EQ(backUploads[0]["uploads"][0]["fileName"], "back.jpeg");
    // A chip card: the expiry date comes from the front answer.
    const QStringList values = reviewValues(top());
    ASSERT_EQ(values.size(), 3);
    EXPECT_FALSE(values[0].isEmpty());
    EXPECT_EQ(values[1], answer.data.doe);
    EXPECT_FALSE(values[2].isEmpty());
    shot(QStringLiteral("step3_back_review"));

    click(need(QStringLiteral("continue")));
    EXPECT_TRUE(eventNames().contains(QStringLiteral("REGISTER_eKYC_OCR_CMND_B")));
    ASSERT_TRUE(waitForTop(screenName(StepScreen::livenessInstruction)));
    // The route stack from EKycStepThree onward keeps every page in order: each review stays under
    // the next page rather than being replaced.
    EXPECT_EQ(routeNames().mid(routeNames().indexOf("EKycStepThree")),
              (QStringList{"EKycStepThree", "EKycStepThreeFrontCamera", "EKycStepThreeFrontCameraReview",
                           "EKycStepThreeBackCamera", "EKycStepThreeBackCameraReview",
                           "EKycStepThreeLivenessInstruction"}));
}

// All refusals are tried on the same front screen, since a refused shot does not navigate. Hand
// cover and glare share one guidance text.
TEST_F(CaptureWalk, EveryRefusalShowsItsGuidance) {
    start();
    ASSERT_TRUE(openFrontCapture());
    struct Case {
        Sample sample;
        const char* guidance;
    };
    const Case cases[] = {
        {kCutEdge, "Vui lòng đưa giấy tờ tùy thân vào khung"},
        {kHandCover, "Tránh để giấy tờ bị chói sáng hoặc che khuất thông tin"},
        {kGlare, "Tránh để giấy tờ bị chói sáng hoặc che khuất thông tin"},
        {kBack, "Hãy sử dụng đúng mặt giấy tờ tùy thân"},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case's guidance.
        SCOPED_TRACE(c.guidance);
        holdUp(c.sample);
        shoot();
        EXPECT_TRUE(bannerShown());
        EXPECT_EQ(bannerText(), QString::fromUtf8(c.guidance));
    }
    // After four refusals, no upload and no start event.
    EXPECT_TRUE(requestsTo(kFrontPath).empty());
    EXPECT_FALSE(eventNames().contains(QStringLiteral("reg_ekyc_gttt_start")));
}

TEST_F(CaptureWalk, RetakeReturnsToALiveFrontPictureWithTheBannerCleared) {
    start();
    ASSERT_TRUE(openFrontCapture());
    holdUp(kGlare);
    shoot();
    ASSERT_TRUE(bannerShown());
    holdUp(kFront);
    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    ASSERT_TRUE(waitForUpload());

    // Retake leaves the review for the front camera, sends the retry event exactly once, and must
    // reopen a streaming camera with no banner and no crop shown.
    click(need(QStringLiteral("retake")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    EXPECT_EQ(eventNames().count(QStringLiteral("REGISTER_eKYC_OCR_CMND_F_RETRY")), 1);
    ASSERT_TRUE(waitForLivePicture()) << "the camera reopens";
    EKycStepThreeCameraScreen* again = expectCaptureScreen();
    ASSERT_TRUE(again && again->controller());
    EXPECT_TRUE(again->controller()->value().isStreamingImages);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(windowShowsCrop());
    shot(QStringLiteral("step3_front_after_retake"));
}

// The back arrow from the back capture screen returns to the front review, and retake from there
// reaches a live front camera again.
TEST_F(CaptureWalk, BackArrowOfTheBackScreenReturnsToTheFrontReview) {
    start();
    ASSERT_NO_FATAL_FAILURE(reachBackCapture());
    click(need(QStringLiteral("back")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    // Going back from the review reopens the front camera.
    click(need(QStringLiteral("retake")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    EXPECT_TRUE(waitForLivePicture());
}

TEST_F(CaptureWalk, TheTermsLinkOpensTheTermsOrSaysItCannot) {
    LinkCatcher catcher;
    start();
    auto* terms = need<QLabel>(QStringLiteral("terms"));
    ASSERT_TRUE(terms);
    // Where the link's first letter is, laid out as the label lays it out.
    QTextDocument document;
    document.setDefaultFont(terms->font());
    document.setDocumentMargin(0);
    document.setHtml(terms->text());
    document.setTextWidth(terms->contentsRect().width());
    // Asking for the size forces the layout, which block layouts need before lines can be looked
    // up.
    ASSERT_GT(document.size().height(), 0);  // lays the text out
    const int at = document.toPlainText().indexOf(QStringLiteral("Điều kiện"));
    ASSERT_GE(at, 0);
    const QTextBlock block = document.findBlock(at);
    const QTextLine line = block.layout()->lineForTextPosition(at - block.position());
    ASSERT_TRUE(line.isValid());
    // Six pixels right of the link's first character and halfway down its line, so the click lands
    // inside the link text, e.g. a line at y 40 with height 20 gives y 50.
    const QPoint link(int(line.cursorToX(at - block.position()) + 6), int(block.layout()->position().y() + line.y() +
                                                                          line.height() / 2));
    // The link lies below the box's fold: scroll it into view as the customer would.
    auto* scroll = qobject_cast<QScrollArea*>(terms->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    // Zero margins: just enough scrolling to bring the label into view.
    scroll->ensureWidgetVisible(terms, 0, 0);
    // Sends https URLs to the catcher only for this click; the handler is removed straight after,
    // so later code gets the default handling.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(terms, Qt::LeftButton, {}, link);
    // Delivers the queued events so the URL reaches the catcher before the check.
    QApplication::processEvents();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(EKycStepThree::termsUrl())});

    // With EKYC_TERMS_URL set to a malformed value, the click must end in the kPageMissing toast
    // while step three stays on top. The variable is unset straight after the click, so it only
    // affects that click's handling.
    qputenv("EKYC_TERMS_URL", "http://[not a url");
    QTest::mouseClick(terms, Qt::LeftButton, {}, link);
    qunsetenv("EKYC_TERMS_URL");
    EXPECT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().message, EKycStepThree::kPageMissing);
    EXPECT_EQ(topName(), "EKycStepThree") << "the page stays";
}

}  // namespace ekyc::test

#include "CaptureWalkTest.moc"
