// The back end refuses a bad command line with its usage and status 2, before it listens.
#include <QProcess>
#include <gtest/gtest.h>

#include "support/BackendProcess.h"

namespace {

struct BadCommandLine {
    const char* name;
    QStringList arguments;
};

void PrintTo(const BadCommandLine& c, std::ostream* out) { *out << c.name; }

class BackendOptionsTest : public testing::TestWithParam<BadCommandLine> {};

TEST_P(BackendOptionsTest, PrintsUsageAndExitsWithStatusTwo) {
    QProcess process;
    process.start(ekyc::test::BackendProcess::executable(), GetParam().arguments);
    ASSERT_TRUE(process.waitForFinished(20'000)) << "the back end kept running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("usage: ekyc_backend"));
    EXPECT_FALSE(process.readAllStandardOutput().contains("listening"));
}

INSTANTIATE_TEST_SUITE_P(
    Ports, BackendOptionsTest,
    testing::Values(BadCommandLine{"Letters", {"--port", "abc"}},
                    BadCommandLine{"DigitsThenLetters", {"--port", "8080x"}},
                    BadCommandLine{"Empty", {"--port", ""}},
                    BadCommandLine{"Negative", {"--port", "-1"}},
                    BadCommandLine{"Plus", {"--port", "+80"}},
                    BadCommandLine{"AboveRange", {"--port", "65536"}},
                    BadCommandLine{"FarAboveRange", {"--port", "99999999999999999999"}},
                    BadCommandLine{"Missing", {"--port"}},
                    BadCommandLine{"TlsLetters", {"--no-http", "--tls-port", "x", "--tls-cert", "c.pem", "--tls-key", "k.pem"}},
                    BadCommandLine{"UnknownOption", {"--verbose"}}),
    [](const testing::TestParamInfo<BadCommandLine>& info) { return std::string(info.param.name); });

}  // namespace
