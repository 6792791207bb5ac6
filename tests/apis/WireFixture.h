/*
 * Gives each API test one local back end per suite, started on a free port and reset before every
 * test. It also gives a phone window whose navigator holds a blank route so toasts have a screen.
 * SetUp points the app configuration and the base-URL environment variable at that back end,
 * clears the stored JWT and shows toasts for 20 ms. Every routesChanged signal adds newly shown
 * toasts to the toasts vector, which tests compare with what they expect. TearDown pops all
 * routes, waits up to 500 ms for toasts to close and clears the environment variables tests may
 * set.
 */
#pragma once
// A phone window for toasts, a console capture and one local back end per test suite.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <set>
#include <vector>

#include "support/BackendProcess.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "helpers/app_data.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "support/Toasts.h"

namespace ekyc::test {

// The generic error text that tests expect whenever the client falls back to it, whether in a
// toast or a thrown error.
inline const QString kGeneric = QStringLiteral("Đã có lỗi xảy ra vui lòng thử lại sau");

class WireFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Port 0 lets the back end choose a free port, which httpBase then reports.
        backend_ = std::make_unique<BackendProcess>(QStringList{"--port", "0", "--otp", kTestOtp});
    }
    static void TearDownTestSuite() { backend_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(backend_ && backend_->isRunning());
        // A short display time keeps tests fast. Subclasses may set another one after calling this
        // SetUp.
        ToastHelper::setDisplayMsForTesting(20);
        AppConfig::instance().setBuildContext(BuildContext(&providers_, &window_));
        // A blank route, so the navigator has a screen to show toasts over.
        window_.navigator().push(new QWidget);
        QObject::connect(&window_.navigator(), &Navigator::routesChanged,
                         [this] { recordNewToasts(window_.navigator(), toasts); });
        configure(QStringLiteral("KORVEL_PARTNER"), QStringLiteral("CMP2024"), std::nullopt);
        // Subclasses that need another server, such as the TLS tests, overwrite this after SetUp.
        qputenv("EKYC_BASE_URL_DEV", backend_->httpBase().toUtf8());
        // Empties the stored JWT so a token from one test is not carried into the next.
        AppData::instance().setValue(QStringLiteral("JWT"), QString());
        Platform::setCurrent(PlatformKind::android);
        // Runs after the configuration so answers scripted by an earlier test do not reach this
        // one.
        backend_->reset();
    }

    // A file for an upload, in a folder of this test's own.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT because the function returns a value. On failure the path is
        // still returned. The file is closed when it leaves scope.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray jpeg(QSize size, QColor fill) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(fill);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 100);
        return bytes;
    }

    QTemporaryDir dir_;

    void TearDown() override {
        // Pops until pop reports nothing left, so no route outlives the test.
        while (window_.navigator().pop()) {}
        waitUntil([] { return !ToastHelper::isShowing(); }, std::chrono::milliseconds(500));
        ToastHelper::setDisplayMsForTesting(0);
        qunsetenv("EKYC_BASE_URL_DEV");
        qunsetenv("EKYC_TRANSFER_TIMEOUT_MS");
    }

    static void configure(std::optional<QString> partner, std::optional<QString> campaign,
                          std::optional<QString> deviceType, std::optional<QString> env = QStringLiteral("dev")) {
        AppConfig::instance().setConfig(std::nullopt, std::nullopt, std::move(deviceType), std::move(partner),
                                        std::nullopt, std::move(campaign), std::nullopt, std::move(env));
    }

    // The request headers the client sets itself, in the order they arrived.
    static std::vector<std::pair<std::string, std::string>> clientHeaders(const nlohmann::json& entry) {
        // Only these header names are kept. Every other header the back end recorded is dropped,
        // and each entry is a name and value pair.
        static const std::set<std::string> own = {"Content-Type", "clientId", "partnerCode", "campaignCode",
                                                  "deviceType",   "lang",     "channel",     "Authorization"};
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& h : entry["headers"])
            if (own.count(h[0].get<std::string>())) headers.emplace_back(h[0], h[1]);
        return headers;
    }

    static BackendProcess& backend() { return *backend_; }
    RootWindow& window() { return window_; }

    std::vector<Toast> toasts;
    ConsoleCapture console;

private:
    // Shared by every test of a suite and empty between suites.
    static inline std::unique_ptr<BackendProcess> backend_;
    ProviderContainer providers_;
    RootWindow window_;
};

}  // namespace ekyc::test
