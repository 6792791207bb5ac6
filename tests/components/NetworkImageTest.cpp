/*
 * Tests NetworkImageLoader and the NetworkImage widget against a loopback server: a picture is
 * downloaded once and then served from memory, simultaneous requests for one address share one
 * download, every failure delivers a null image and caches nothing, and a destroyed context
 * receives nothing. SetUp clears the shared cache, so each test starts with a real download and
 * its hit counts start from that.
 */
#include <gtest/gtest.h>

#include <QTemporaryFile>

#include "LocalImageServer.h"
#include "WidgetTestUtil.h"
#include "platform/NetworkImage.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::LocalImageServer;

namespace {

struct Result {
    bool called = false;
    QImage image;
};

// The result lives in a shared_ptr so the callback's copy stays valid even if delivery comes after
// this function returns.
Result loadNow(const QUrl& url, QObject* context) {
    auto result = std::make_shared<Result>();
    NetworkImageLoader::instance().load(url, context, [result](const QImage& image) {
        result->called = true;
        result->image = image;
    });
    // The wait's outcome is ignored; a load that never calls back shows up as called false.
    test::waitUntil([&] { return result->called; });
    return *result;
}

class NetworkImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkImageLoader::instance().clearCache();
        server.serve("/logo.png", {200, "image/png", LocalImageServer::png({60, 20}, Qt::red)});
    }
    LocalImageServer server;
    QObject context;
};

}  // namespace

TEST_F(NetworkImageTest, LoadsOnceThenServesFromMemory) {
    const Result first = loadNow(server.url("/logo.png"), &context);
    ASSERT_TRUE(first.called);
    EXPECT_EQ(first.image.size(), QSize(60, 20));
    EXPECT_TRUE(NetworkImageLoader::instance().isCached(server.url("/logo.png")));

    bool immediate = false;
    // No wait follows, so this passes only if a cached image is delivered before load() returns.
    NetworkImageLoader::instance().load(server.url("/logo.png"), &context, [&](const QImage& image) {
        immediate = !image.isNull();
    });
    EXPECT_TRUE(immediate);
    EXPECT_EQ(server.hits("/logo.png"), 1);
}

TEST_F(NetworkImageTest, CallersOfTheSameAddressShareOneDownload) {
    int delivered = 0;
    // All three loads start before any reply arrives, so a single hit means they were joined.
    for (int i = 0; i < 3; ++i)
        NetworkImageLoader::instance().load(server.url("/logo.png"), &context, [&](const QImage& image) {
            delivered += !image.isNull();
        });
    ASSERT_TRUE(test::waitUntil([&] { return delivered == 3; }));
    EXPECT_EQ(server.hits("/logo.png"), 1);
}

TEST_F(NetworkImageTest, FailuresDeliverANullImageAndAreNotCached) {
    server.serve("/garbage.png", {200, "image/png", "this is not a picture"});
    server.serve("/error.png", {500, "image/png", LocalImageServer::png({4, 4}, Qt::red)});
    QTemporaryFile local;
    ASSERT_TRUE(local.open());
    local.write(LocalImageServer::png({4, 4}, Qt::red));
    local.flush();

    // Each case must still call back, with a null image; a valid PNG from a file URL counts as a
    // failure too.
    const struct {
        const char* what;
        QUrl url;
    } cases[] = {
        {"missing", server.url("/missing.png")},
        {"server error", server.url("/error.png")},
        {"not an image", server.url("/garbage.png")},
        {"local file", QUrl::fromLocalFile(local.fileName())},
        {"empty", QUrl()},
        {"no host", QUrl("http:///logo.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = loadNow(c.url, &context);
        EXPECT_TRUE(result.called);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_FALSE(NetworkImageLoader::instance().isCached(c.url));
    }
}

TEST_F(NetworkImageTest, NothingIsDeliveredToAContextThatIsGone) {
    bool called = false;
    {
        // The context is destroyed before the reply can arrive.
        QObject shortLived;
        NetworkImageLoader::instance().load(server.url("/logo.png"), &shortLived, [&](const QImage&) { called = true; });
    }
    // Caching shows the download finished, so a missing call is not just lateness.
    ASSERT_TRUE(test::waitUntil([&] { return NetworkImageLoader::instance().isCached(server.url("/logo.png")); }));
    EXPECT_FALSE(called);
}

TEST_F(NetworkImageTest, TheWidgetShowsThePictureScaledDownAndCentred) {
    test::Page page(200);
    auto* image = page.add(new NetworkImage(server.url("/logo.png")));
    image->setFixedSize(30, 30);
    page.showLaidOut();
    ASSERT_TRUE(test::waitUntil([&] { return image->isLoaded(); }));
    QApplication::processEvents();
    // 60 x 20 into 30 x 30: 30 x 10, centred vertically.
    EXPECT_TRUE(test::near(test::shownColor(image, {15, 15}), Qt::red));
    EXPECT_TRUE(test::near(test::shownColor(image, {15, 5}), Qt::white));
    // Width 90 gives 90 x 20 / 60 = 30.
    EXPECT_EQ(image->heightForWidth(90), 30);
}

TEST_F(NetworkImageTest, TheWidgetStaysEmptyWhenTheLoadFails) {
    test::Page page(200);
    auto* image = page.add(new NetworkImage(server.url("/missing.png")));
    image->setFixedSize(30, 30);
    page.showLaidOut();
    ASSERT_TRUE(test::waitUntil([&] { return image->hasFailed(); }));
    EXPECT_FALSE(image->isLoaded());
    // After failure the widget asks for no room and draws nothing.
    EXPECT_EQ(image->sizeHint(), QSize(0, 0));
    EXPECT_TRUE(test::near(test::shownColor(image, {15, 15}), Qt::white));
}
