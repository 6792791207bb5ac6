// The host's side in the test's own process, wired as the host program wires it: its lines and Qt's own
// messages reach the console masked and bounded like the module's.
#include <QRegularExpression>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "HostChannels.h"
#include "app/EKycApp.h"
#include "platform/BinaryMessenger.h"
#include "platform/CameraBackends.h"
#include "platform/Console.h"
#include "platform/MethodChannel.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::await;
using ekyc::test::waitUntil;

namespace {

class HostLines : public testing::Test {
protected:
    void SetUp() override { BinaryMessenger::setDefaultMessenger(&messenger.moduleSide()); }
    void TearDown() override { BinaryMessenger::setDefaultMessenger(nullptr); }

    test::ConsoleCapture console;
    LocalBinaryMessenger messenger;
    HostChannels host{messenger.hostSide(), {QStringLiteral("{}"), QStringLiteral("true")}};
};

TEST_F(HostLines, TheSuccessLineIsMaskedAndBoundedLikeTheModulesLines) {
    // About eight console lines of a text that masking shortens.
    QString message;
    while (message.size() < 1 << 20) message += QStringLiteral("Gọi 0912345678 hoặc gửi an.nguyen@example.vn trước 17:00. ");
    const QString result = QStringLiteral(R"({"status":"SUCCESS","message":"%1","data":"{}"})").arg(message);
    bool finished = false;
    QObject::connect(&host, &HostChannels::finished, [&] { finished = true; });
    MethodChannel(QStringLiteral("success"), &messenger.moduleSide())
        .sendWithoutAnswer(QStringLiteral("success"), QVariantMap{{QStringLiteral("data"), result}});
    ASSERT_TRUE(waitUntil([&] { return finished; }, std::chrono::seconds(30)));

    const QStringList lines = console.lines().filter(QStringLiteral("[host] success: "));
    ASSERT_EQ(lines.size(), 1);
    const QString& line = lines.front();
    const QRegularExpressionMatch note =
        QRegularExpression(QStringLiteral(" \\[\\.\\.\\. (\\d+) more characters not shown\\]$")).match(line);
    ASSERT_TRUE(note.hasMatch()) << line.right(200).toStdString();
    EXPECT_LE(line.size() - note.capturedLength(), Console::kMaxLineChars);
    EXPECT_EQ(line.count(QStringLiteral("more characters not shown]")), 1) << "cut once";
    // Counted in the result as it came: it was masked only as far as the line shows.
    EXPECT_GT(note.captured(1).toLongLong(), result.size() - 2 * Console::kMaxLineChars);
    EXPECT_TRUE(line.contains(QStringLiteral("Gọi *******678 hoặc gửi *** trước 17:00.")));
    EXPECT_FALSE(line.contains(QStringLiteral("0912345678")));
}

TEST_F(HostLines, AQtWarningCarryingANumberPrintsMasked) {
    const std::unique_ptr<CameraService> cameras = makeSystemCameraService();
    const std::unique_ptr<EKycApp> app = await(ekycMain(*cameras));
    // The first page has its configuration from the host.
    ASSERT_TRUE(waitUntil([&] { return console.contains(QStringLiteral("SET-CONFIG result ")); }));
    // Qt's own warning, quoting what it was handed.
    const QString unused = QStringLiteral("SĐT").arg(QStringLiteral("0912345678"));
    EXPECT_TRUE(console.contains(QStringLiteral("Qt warning: QString::arg: Argument missing: SĐT, *******678")))
        << console.joined().toStdString();
    EXPECT_FALSE(console.contains(QStringLiteral("0912345678")));
}

}  // namespace
