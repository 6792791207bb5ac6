// The contract page: the session's contract from the local back end in a web view, the token kept off
// the console, the tapped link's address sent to the system and nothing else, the contract staying in
// its box meanwhile, and a page that cannot load.
#include "StepFourFixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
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
    // A press and release of the customer's on the element with this id, where the view shows it.
    static void tapElement(QWebEngineView* view, const QString& id) {
        const QString at = run(view, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                    ".getBoundingClientRect();return Math.round(r.left+r.width/2)+','"
                                                    "+Math.round(r.top+r.height/2);})()")
                                         .arg(id));
        const QStringList xy = at.split(',');
        ASSERT_EQ(xy.size(), 2) << id.toStdString();
        QWidget* input = view->focusProxy();
        ASSERT_TRUE(input);
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
    }
    // The addresses launched, in order, one text.
    static std::string launched(const LinkCatcher& catcher) { return launched(catcher.opened); }
    static std::string launched(const QList<QUrl>& opened) {
        QStringList urls;
        for (const QUrl& url : opened) urls << url.toString();
        return urls.join(' ').toStdString();
    }
    // How many of the page's requests for `url` have been answered: launched, or refused on the console.
    qsizetype answers(const LinkCatcher& catcher, const QUrl& url) const {
        const qsizetype refused = console->lines().filter("Contract link not opened: " + url.toString()).size();
        return refused + catcher.opened.count(url);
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
    QWidget* box = need(QStringLiteral("contractBox"));
    EXPECT_EQ(QRect(page->webView()->mapTo(box, QPoint()), page->webView()->size()), box->rect().adjusted(17, 17, -17, -17));
    EXPECT_EQ(run(page->webView(), "document.querySelector('h1').textContent"),
              "HỢP ĐỒNG MỞ VÀ SỬ DỤNG TÀI KHOẢN THANH TOÁN");

    const QStringList printed = console->lines().filter("AAAA: ");
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(printed.last().startsWith("AAAA: " + backend().httpBase() + "contract?token="));
    EXPECT_FALSE(console->joined().contains(token)) << "the token never reaches the console";
    QTest::qWait(300);  // the page paints
    shot("contract");
}

TEST_F(ContractScreen, TheBoxStaysEmptyUntilThePageHasLoaded) {
    backend().scriptAnswer({{"method", "GET"}, {"path", "/contract"}, {"contentType", "text/html; charset=utf-8"},
                            {"body", "<html><body><h1>Hợp đồng</h1></body></html>"}, {"delayMs", 1500}});
    EKycContract* page = open();
    QSignalSpy loaded(page, &EKycContract::pageLoaded);
    ASSERT_TRUE(waitForTop("EKycContract"));
    QWidget* box = need("contractBox");
    ASSERT_TRUE(box);
    const QPoint middle = box->rect().center();
    // What the customer sees in the middle of the box: the empty box, not the view that is still
    // drawing nothing (a black surface on a phone).
    auto shownInBox = [&]() -> QWidget* {
        for (QWidget* shown = box->childAt(middle); shown; shown = shown->parentWidget())
            if (shown->objectName() == "contractLoading" || qobject_cast<QWebEngineView*>(shown)) return shown;
        return nullptr;
    };
    ASSERT_TRUE(page->webView());
    EXPECT_TRUE(page->webView()->isVisible()) << "the page loads and draws under the empty box";
    EXPECT_EQ(shownInBox(), need("contractLoading"));
    shot("contract_loading");
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(30'000));
    QApplication::processEvents();
    EXPECT_FALSE(find("contractLoading"));
    EXPECT_EQ(shownInBox(), page->webView());
}

TEST_F(ContractScreen, ThePagesConsoleLinesReachTheModulesConsoleMasked) {
    const std::string html =
        "<html><body><h1>Hợp đồng</h1><script>"
        "console.log('loaded ' + location.href);"
        "console.log(JSON.stringify({fullName: 'Nguyễn Văn An', phone: '0912345678', email: 'an@example.vn'}));"
        "console.log(\"lỗi {fullName: 'Nguyễn Văn An'} Bearer abc.DEF-1 SĐT 0912  345  678\");"
        "window.open('https://example.org/u/0912345678/doc.pdf?pid=079090001234&name=NGUYEN VAN AN');"
        "</script></body></html>";
    backend().scriptAnswer({{"method", "GET"}, {"path", "/contract"}, {"contentType", "text/html; charset=utf-8"},
                            {"body", html}});
    const QString token = AppData::instance().getValue<QString>(QStringLiteral("JWT")).value_or(QString());
    EKycContract* page = open();
    ASSERT_TRUE(waitLoaded(page));
    ASSERT_TRUE(waitUntil([&] {
        return console->lines().filter("CONTRACT_CONSOLE: ").size() == 3 && console->contains("Contract link not opened: ");
    }));
    const QStringList lines = console->lines().filter("CONTRACT_CONSOLE: ");
    EXPECT_TRUE(lines[0].startsWith("CONTRACT_CONSOLE: loaded " + backend().httpBase() + "contract?token=***"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(R"(CONTRACT_CONSOLE: {"fullName":"***","phone":"*******678","email":"***"})"))
        << lines[1].toStdString();
    // Text of unknown shape: object literals, credentials and numbers however their digits are grouped.
    EXPECT_TRUE(lines[2].startsWith("CONTRACT_CONSOLE: lỗi {fullName: '***'} Bearer *** SĐT ****  ***  678 ("))
        << lines[2].toStdString();
    // A link the page opened on its own: its path and its query may hold data.
    EXPECT_EQ(console->lines().filter("Contract link not opened: "),
              QStringList{"Contract link not opened: https://example.org/u/*******678/doc.pdf?pid=***&name=*** (no tap of "
                          "the customer's)"});
    EXPECT_FALSE(console->joined().contains(token));
    EXPECT_FALSE(console->joined().contains("0912345678"));
}

TEST_F(ContractScreen, LinksAwayFromTheBackEndOpenOutsideAndThePageStays) {
    const std::string html =
        "<html><body><h1>Hợp đồng</h1>"
        "<p><a id='away' href='https://example.org/terms.pdf'>away</a></p>"
        "<p><a id='blank' href='https://example.org/popup' target='_blank'>in a new window</a></p>"
        "<p><a id='home' href='/tutorial'>guide</a></p></body></html>";
    backend().scriptAnswer({{"method", "GET"}, {"path", "/contract"}, {"contentType", "text/html; charset=utf-8"},
                            {"body", html}});
    LinkCatcher catcher({QStringLiteral("https")});
    EKycContract* page = open();
    ASSERT_TRUE(waitLoaded(page));
    const QUrl contract = page->webView()->url();

    // The refused navigation ends without a page; the contract page, listening since it opened, has seen it by then.
    bool awayEnded = false;
    QObject watcher;
    QObject::connect(page->webView()->page(), &QWebEnginePage::loadingChanged, &watcher,
                     [&](const QWebEngineLoadingInfo& info) {
                         if (info.url() == QUrl("https://example.org/terms.pdf") &&
                             info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                             awayEnded = true;
                     });
    tapElement(page->webView(), "away");
    ASSERT_TRUE(waitUntil([&] { return !catcher.opened.isEmpty(); }));
    EXPECT_EQ(catcher.opened.front(), QUrl("https://example.org/terms.pdf"));
    ASSERT_TRUE(waitUntil([&] { return awayEnded; }));
    EXPECT_EQ(page->webView()->url(), contract);
    EXPECT_FALSE(page->loadFailed());
    EXPECT_FALSE(find("loadFailure"));

    tapElement(page->webView(), "blank");
    ASSERT_TRUE(waitUntil([&] { return catcher.opened.size() == 2; }));
    EXPECT_EQ(catcher.opened.back(), QUrl("https://example.org/popup"));

    // The back end's own pages open in the view.
    QSignalSpy loads(page, &EKycContract::pageLoaded);
    tapElement(page->webView(), "home");
    ASSERT_TRUE(loads.wait(30'000));
    EXPECT_EQ(page->webView()->url(), QUrl(backend().httpBase() + "tutorial"));
    EXPECT_EQ(catcher.opened.size(), 2);
}

TEST_F(ContractScreen, OnlyHttpsLeavesAndOnlyTheTappedLinksAddress) {
    const std::string html =
        "<html><body><h1>Hợp đồng</h1>"
        "<p><a id='evil' href='x-evil://run'>evil</a></p>"
        "<p><a id='share' href='smb://10.0.0.1/s'>share</a></p>"
        "<p><a id='plain' href='http://example.org/plain'>plain</a></p>"
        "<p><button id='openEvil' onclick=\"window.open('x-evil://popup')\">open evil</button></p>"
        "<p><button id='openShare' onclick=\"window.open('smb://10.0.0.1/s')\">open share</button></p>"
        "<p><a id='terms' href='https://example.org/terms.pdf'>terms</a></p>"
        "<p><button id='three' onclick=\"for (var i = 0; i < 3; i++) window.open('https://example.org/three' + i)\">"
        "three</button></p>"
        "<p><a id='swapped' href='https://example.org/shown' "
        "onclick=\"event.preventDefault(); location.href = 'https://example.org/other'\">swapped</a></p>"
        "<p><a id='blank' href='https://example.org/blank' target='_blank'>blank</a></p>"
        "<script>function burst() {"
        "  for (var i = 0; i < 25; i++) {"
        "    var a = document.createElement('a'); a.href = 'https://example.org/auto' + i; a.target = '_blank';"
        "    document.body.appendChild(a); a.click();"
        "  }"
        "  window.open('https://example.org/scripted');"
        "}"
        "function askAgain(id) {"
        "  var href = document.getElementById(id).href; location.href = href; window.open(href);"
        "}"
        "</script></body></html>";
    backend().scriptAnswer({{"method", "GET"}, {"path", "/contract"}, {"contentType", "text/html; charset=utf-8"},
                            {"body", html}});
    LinkCatcher catcher({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("x-evil"), QStringLiteral("smb")});
    EKycContract* page = open();
    ASSERT_TRUE(waitLoaded(page));
    QWebEngineView* view = page->webView();
    auto refusals = [&] { return console->lines().filter("Contract link not opened").size(); };

    // A script with no tap behind it opens nothing, however many it tries.
    run(view, "burst(); 'done'");
    ASSERT_TRUE(waitUntil([&] { return refusals() >= 26; }, std::chrono::seconds(20))) << refusals();

    // Other schemes stay inside, tapped or not; a button's scripted windows are no tapped link, nor is
    // the address a link's script goes to instead of its own.
    const std::pair<const char*, int> refused[] = {{"evil", 1},  {"share", 1}, {"plain", 1},  {"openEvil", 1},
                                                   {"openShare", 1}, {"three", 3}, {"swapped", 1}};
    for (const auto& [id, count] : refused) {
        SCOPED_TRACE(id);
        const qsizetype before = refusals();
        tapElement(view, id);
        ASSERT_TRUE(waitUntil([&] { return refusals() >= before + count; }, std::chrono::seconds(20)));
    }

    // A tapped https link leaves, followed or in a new window, once for each tap: the page asking again
    // for the tapped link's own address afterwards, followed and in a new window, sends nothing more.
    const std::pair<const char*, QList<QUrl>> taps[] = {
        {"terms", {QUrl("https://example.org/terms.pdf")}},
        {"blank", {QUrl("https://example.org/terms.pdf"), QUrl("https://example.org/blank")}},
    };
    for (const auto& [id, expected] : taps) {
        SCOPED_TRACE(id);
        tapElement(view, id);
        ASSERT_TRUE(waitUntil([&] { return catcher.opened.size() >= expected.size(); }, std::chrono::seconds(20)));
        // Each of the page's two new requests for that address is answered, launched or refused.
        const QUrl link = expected.back();
        const qsizetype before = answers(catcher, link);
        run(view, QStringLiteral("askAgain('%1')").arg(id));
        ASSERT_TRUE(waitUntil([&] { return answers(catcher, link) >= before + 2; }, std::chrono::seconds(20)));
        EXPECT_EQ(launched(catcher), launched(expected)) << "the tapped link leaves once";
    }
    QTest::qWait(300);
    EXPECT_EQ(launched(catcher), launched(taps[1].second));
    EXPECT_EQ(view->url(), QUrl(page->contractUrl()));
    EXPECT_FALSE(page->loadFailed());
}

// A page whose script keeps sending the view elsewhere, by location= and window.open to https
// addresses: it never rides on a tap. Taps on plain text launch nothing; a tap on the link launches
// exactly its address, once, though the script then keeps asking for that address.
TEST_F(ContractScreen, AScriptThatKeepsLeavingNeverRidesOnATap) {
    const std::string html =
        "<html><body><h1>Hợp đồng</h1>"
        "<p id='text'>Điều 1. Bên A đồng ý mở tài khoản thanh toán theo các điều kiện dưới đây.</p>"
        "<p><a id='terms' href='https://example.org/terms.pdf'>Điều kiện giao dịch chung</a></p>"
        "<script>var n = 0, tapped = '';"
        "document.getElementById('terms').addEventListener('click', function () { tapped = this.href; });"
        "setInterval(function () {"
        "  n++; location.href = tapped || 'https://example.org/hijack' + n;"
        "  window.open(tapped || 'https://example.org/popup' + n);"
        "}, 20);</script></body></html>";
    backend().scriptAnswer({{"method", "GET"}, {"path", "/contract"}, {"contentType", "text/html; charset=utf-8"},
                            {"body", html}});
    LinkCatcher catcher({QStringLiteral("https")});
    EKycContract* page = open();
    ASSERT_TRUE(waitLoaded(page));
    QWebEngineView* view = page->webView();
    auto refusals = [&] { return console->lines().filter("Contract link not opened").size(); };
    ASSERT_TRUE(waitUntil([&] { return refusals() >= 2; })) << "the script runs";

    for (int tap = 1; tap <= 3; ++tap) {
        SCOPED_TRACE(tap);
        const qsizetype before = refusals();
        tapElement(view, "text");
        // The script's next addresses come after the tap, and are refused.
        ASSERT_TRUE(waitUntil([&] { return refusals() >= before + 2; }, std::chrono::seconds(20)));
    }
    EXPECT_EQ(launched(catcher), "") << "nothing leaves on a tap on plain text";

    tapElement(view, "terms");
    ASSERT_TRUE(waitUntil([&] { return !catcher.opened.isEmpty(); }, std::chrono::seconds(20)));
    // The script goes on after the launch, now asking for the tapped link's own address, followed and in
    // a new window, again and again: each request is answered, and none of them leaves.
    const QUrl terms("https://example.org/terms.pdf");
    ASSERT_TRUE(waitUntil([&] { return answers(catcher, terms) >= 1 + 4; }, std::chrono::seconds(20)));
    EXPECT_EQ(launched(catcher), "https://example.org/terms.pdf");
    EXPECT_EQ(view->url(), QUrl(page->contractUrl()));
    EXPECT_FALSE(page->loadFailed()) << "the contract stays in the box";
    EXPECT_FALSE(find("loadFailure"));
    QTest::qWait(100);
    shot("contract_hostile_page");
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

