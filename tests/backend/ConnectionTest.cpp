// The back end's connections: an answer's head and body leave at once, so that a request on a
// kept-alive connection is not held up by the client's delayed acknowledgement.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/BackendProcess.h"

namespace ekyc::test {
namespace {

TEST(BackendConnection, SendsWithoutDelayOnAKeptAliveConnection) {
    BackendProcess backend({"--port", "0", "--otp", kTestOtp});
    ASSERT_TRUE(backend.isRunning());
    backend.reset();
    // One manager: its second request goes on the connection of the first.
    QNetworkAccessManager manager;
    for (int i = 0; i < 2; ++i) {
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(backend.httpBase() + "tutorial")));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(reply->isFinished());
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete reply;
    }
    const std::vector<nlohmann::json> requests = backend.requestsTo("tutorial");
    ASSERT_EQ(requests.size(), 2u);
    for (const nlohmann::json& request : requests) EXPECT_EQ(request.value("noDelay", false), true) << request.dump();
}

}  // namespace
}  // namespace ekyc::test
