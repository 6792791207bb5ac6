// The back end refuses a bad command line with its usage and status 2, before it listens, and a
// port another back end already serves.
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/BackendProcess.h"

namespace {

struct BadCommandLine {
    const char* name;
    QStringList arguments;
};

void PrintTo(const BadCommandLine& c, std::ostream* out) { *out << c.name; }

class BackendOptionsTest : public testing::TestWithParam<BadCommandLine> {};

// The back end gets 20 seconds to end on its own. Exit code 2, its usage on stderr and no
// listening line on stdout show that it refused the arguments before listening.
TEST_P(BackendOptionsTest, PrintsUsageAndExitsWithStatusTwo) {
    QProcess process;
    process.start(ekyc::test::BackendProcess::executable(), GetParam().arguments);
    ASSERT_TRUE(process.waitForFinished(20'000)) << "the back end kept running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("usage: ekyc_backend"));
    EXPECT_FALSE(process.readAllStandardOutput().contains("listening"));
}

// Each case breaks one value: a port that is not plain digits from 0 to 65535, a missing value or
// unknown option, or a TLS port in letters with HTTP off. Others give an upload limit of 0, of
// 1073741825 (one byte past a gibibyte) or in letters, or a video side of 8 or 20000.
INSTANTIATE_TEST_SUITE_P(
    Values, BackendOptionsTest,
    testing::Values(BadCommandLine{"Letters", {"--port", "abc"}},
                    BadCommandLine{"DigitsThenLetters", {"--port", "8080x"}},
                    BadCommandLine{"Empty", {"--port", ""}},
                    BadCommandLine{"Negative", {"--port", "-1"}},
                    BadCommandLine{"Plus", {"--port", "+80"}},
                    BadCommandLine{"AboveRange", {"--port", "65536"}},
                    BadCommandLine{"FarAboveRange", {"--port", "99999999999999999999"}},
                    BadCommandLine{"Missing", {"--port"}},
                    BadCommandLine{"TlsLetters", {"--no-http", "--tls-port", "x", "--tls-cert", "c.pem", "--tls-key", "k.pem"}},
                    BadCommandLine{"UnknownOption", {"--verbose"}},
                    BadCommandLine{"NoUploadAtAll", {"--max-upload-bytes", "0"}},
                    BadCommandLine{"UploadOverAGibibyte", {"--max-upload-bytes", "1073741825"}},
                    BadCommandLine{"UploadInLetters", {"--max-upload-bytes", "20M"}},
                    BadCommandLine{"VideoSideTooSmall", {"--max-video-side", "8"}},
                    BadCommandLine{"VideoSideTooLarge", {"--max-video-side", "20000"}}),
    [](const testing::TestParamInfo<BadCommandLine>& info) { return std::string(info.param.name); });

TEST(BackendPort, APortAnotherBackEndServesIsRefused) {
    QProcess first;
    // Port 0 lets the system pick a free port, which the back end then prints in its listening
    // line.
    first.start(ekyc::test::BackendProcess::executable(), {"--port", "0"});
    ASSERT_TRUE(first.waitForStarted(20'000));
    QByteArray out;
    const QRegularExpression address(QStringLiteral("listening on http://127.0.0.1:(\\d+)/"));
    QRegularExpressionMatch match;
    // Matches the whole output read so far after each read, since the line may arrive split across
    // reads. The loop ends on a match or after 20 seconds with nothing to read.
    while (!(match = address.match(QString::fromUtf8(out))).hasMatch() && first.waitForReadyRead(20'000))
        out += first.readAllStandardOutput();
    // Reads once more and matches again, so output that arrived during the last wait is not
    // missed.
    out += first.readAllStandardOutput();
    match = address.match(QString::fromUtf8(out));
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();

    QProcess second;
    second.start(ekyc::test::BackendProcess::executable(), {"--port", match.captured(1)});
    const bool ended = second.waitForFinished(20'000);
    // A second back end that kept running is killed so it does not outlive the test.
    if (!ended) second.kill();
    EXPECT_TRUE(ended) << "a second back end took the same port";
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));
    // Both processes are stopped and waited for before their QProcess objects go out of scope.
    first.kill();
    first.waitForFinished();
    second.waitForFinished();
}

}  // namespace
