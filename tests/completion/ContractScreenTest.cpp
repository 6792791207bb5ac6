// The contract page: the session's contract from the local back end in a web view, the token kept off
// the console, links away from the back end sent to the system, and a page that cannot load.
#include "StepFourFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWebEngineView>

#include "LinkCatcher.h"
#include "step_four/EKycContract.h"

using namespace ekyc;
using namespace ekyc::test;

class ContractScreen : public StepFourFixture {
protected:
    void SetUp() override {
        StepFourFixture::SetUp();
        signIn();
    }
    EKycContract* open() {
        auto* page = new EKycContract(context());
        navigator().push(page);
        return page;
    }
    static bool waitLoaded(EKycContract* page) {
        QSignalSpy loaded(page, &EKycContract::pageLoaded);
        return loaded.count() > 0 || loaded.wait(30'000);
    }
    static QString run(QWebEngineView* view, const QString& script) {
        QString result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value.toString();
            done = true;
        });
        waitUntil([&] { return done; }, std::chrono::seconds(10));
        return result;
    }
};

TEST_F(ContractScreen, ShowsTheSessionsContractAndPrintsItsAddressWithoutTheToken) {
    const QString token = AppData::instance().getValue<QString>(QStringLiteral("JWT")).value_or(QString());
    ASSERT_FALSE(token.isEmpty());
    EKycContract* page = open();
    EXPECT_TRUE(page->isBaseUrlLoaded());
    EXPECT_EQ(page->contractUrl(), backend().httpBase() + "contract?token=" + token);
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_FALSE(page->loadFailed());
    EXPECT_EQ(page->webView()->url(), QUrl(page->contractUrl()));
    // The web view stands 16 px inside the box's 1-px border, which shows around it.
    EXPECT_EQ(page->webView()->geometry(), need(QStringLiteral("contractBox"))->rect().adjusted(17, 17, -17, -17));
    EXPECT_EQ(run(page->webView(), "document.querySelector('h1').textContent"),
              "HỢP ĐỒNG MỞ VÀ SỬ DỤNG TÀI KHOẢN THANH TOÁN");

    const QStringList printed = console->lines().filter("AAAA: ");
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(printed.last().startsWith("AAAA: " + backend().httpBase() + "contract?token="));
    EXPECT_FALSE(console->joined().contains(token)) << "the token never reaches the console";
    QTest::qWait(300);  // the page paints
    shot("contract");
}

TEST_F(ContractScreen, ThePagesConsoleLinesReachTheModulesConsoleMasked) {
    const std::string html =
        "<html><body><h1>Hợp đồng</h1><script>"
        "console.log('loaded ' + location.href);"
        "console.log(JSON.stringify({fullName: 'Nguyễn Văn An', phone: '0912345678', email: 'an@example.vn'}));"
        "</script></body></html>";
    backend().scriptAnswer({{"method", "GET"}, {"path", "/contract"}, {"contentType", "text/html; charset=utf-8"},
                            {"body", html}});
    const QString token = AppData::instance().getValue<QString>(QStringLiteral("JWT")).value_or(QString());
    EKycContract* page = open();
    ASSERT_TRUE(waitLoaded(page));
    ASSERT_TRUE(waitUntil([&] { return console->lines().filter("CONTRACT_CONSOLE: ").size() == 2; }));
    const QStringList lines = console->lines().filter("CONTRACT_CONSOLE: ");
    EXPECT_TRUE(lines[0].startsWith("CONTRACT_CONSOLE: loaded " + backend().httpBase() + "contract?token=***"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(R"(CONTRACT_CONSOLE: {"fullName":"***","phone":"*******678","email":"***"})"))
        << lines[1].toStdString();
    EXPECT_FALSE(console->joined().contains(token));
}

TEST_F(ContractScreen, LinksAwayFromTheBackEndOpenOutsideAndThePageStays) {
    const std::string html =
        "<html><body><h1>Hợp đồng</h1>"
        "<a id='away' href='https://example.org/terms.pdf'>away</a>"
        "<a id='home' href='/tutorial'>guide</a>"
        "<button id='popup' onclick=\"window.open('https://example.org/popup')\">popup</button></body></html>";
    backend().scriptAnswer({{"method", "GET"}, {"path", "/contract"}, {"contentType", "text/html; charset=utf-8"},
                            {"body", html}});
    LinkCatcher catcher({QStringLiteral("https")});
    EKycContract* page = open();
    ASSERT_TRUE(waitLoaded(page));
    const QUrl contract = page->webView()->url();

    run(page->webView(), "document.getElementById('away').click()");
    ASSERT_TRUE(waitUntil([&] { return !catcher.opened.isEmpty(); }));
    EXPECT_EQ(catcher.opened.front(), QUrl("https://example.org/terms.pdf"));
    QTest::qWait(200);
    EXPECT_EQ(page->webView()->url(), contract);

    run(page->webView(), "document.getElementById('popup').click()");
    ASSERT_TRUE(waitUntil([&] { return catcher.opened.size() == 2; }));
    EXPECT_EQ(catcher.opened.back(), QUrl("https://example.org/popup"));

    // The back end's own pages open in the view.
    QSignalSpy loads(page, &EKycContract::pageLoaded);
    run(page->webView(), "document.getElementById('home').click()");
    ASSERT_TRUE(loads.wait(30'000));
    EXPECT_EQ(page->webView()->url(), QUrl(backend().httpBase() + "tutorial"));
    EXPECT_EQ(catcher.opened.size(), 2);
}

TEST_F(ContractScreen, APageThatCannotLoadShowsTheGenericMessage) {
    qputenv("EKYC_BASE_URL_DEV", "http://127.0.0.1:9/");  // nothing listens there
    EKycContract* page = open();
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_TRUE(page->loadFailed());
    EXPECT_TRUE(need("loadFailure")->isVisible());
    EXPECT_EQ(need<QLabel>("loadFailure")->text(), kGenericMessage);
    shot("contract_failed");
    click(need("agree"));
    ASSERT_TRUE(waitForTop("EKycStepOne"));
}
