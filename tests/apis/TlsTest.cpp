// HTTPS to the local back end: certificate verification stays on; only a certificate from a
// trusted authority (the system's, or the deployment's extra CA file) is accepted.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "WireFixture.h"
#include "apis/ApiError.h"
#include "apis/StepFourApi.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// Runs openssl in workDir and waits up to 30 s. A timeout or a nonzero exit adds a non-fatal
// failure with openssl's stderr and returns false, so callers can chain steps with &&.
bool openssl(const QStringList& arguments, const QString& workDir) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start("openssl", arguments);
    if (!process.waitForFinished(30'000) || process.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// An authority `name`.pem and a server certificate `name`-server.pem for 127.0.0.1 signed by it.
bool makeAuthorityAndServer(const QString& dir, const QString& name) {
    QFile extensions(dir + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly)) return false;
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                     "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    // A P-256 key with no passphrase, so the back end can load the key without a prompt.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // Three steps: a self-signed authority valid for 2 days, a server key and request, then the
    // authority signs the request. The && chain stops at the first failing step.
    return openssl(QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj",
                                   "/CN=" + name + " test authority", "-addext", "basicConstraints=critical,CA:TRUE",
                                   "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                   dir) &&
           openssl(QStringList{"req"} + ec +
                       QStringList{"-keyout", name + "-server.key", "-out", name + "-server.csr", "-subj", "/CN=127.0.0.1"},
                   dir) &&
           openssl({"x509", "-req", "-in", name + "-server.csr", "-CA", name + ".pem", "-CAkey", name + ".key",
                    "-CAcreateserial", "-out", name + "-server.pem", "-days", "2", "-extfile", "server.ext"},
                   dir);
}

class TlsTest : public WireFixture {
protected:
    // Clears the extra CA file so one test's trust does not reach the next. The base TearDown
    // clears the base URL.
    void TearDown() override {
        qunsetenv("EKYC_CA_FILE");
        WireFixture::TearDown();
    }
};

TEST_F(TlsTest, AnUntrustedCertificateIsRefusedAndTheTrustedOneAccepted) {
    QTemporaryDir dir;
    ASSERT_TRUE(makeAuthorityAndServer(dir.path(), "bank"));
    ASSERT_TRUE(makeAuthorityAndServer(dir.path(), "stranger"));
    // Arguments for a back end that serves only HTTPS on a free port, using the named authority's
    // server certificate and key.
    auto tls = [&](const QString& name) {
        return QStringList{"--no-http", "--tls-port", "0", "--tls-cert", dir.filePath(name + "-server.pem"),
                           "--tls-key", dir.filePath(name + "-server.key"), "--otp", kTestOtp};
    };
    // A connection keeps the trust settings it was opened with, so each case has its own server.
    BackendProcess bankUntrusted(tls("bank"));
    BackendProcess stranger(tls("stranger"));
    BackendProcess bank(tls("bank"));
    // All three servers must be running before any case starts.
    ASSERT_TRUE(bankUntrusted.isRunning() && stranger.isRunning() && bank.isRunning());
    ASSERT_TRUE(bank.httpsBase().startsWith("https://127.0.0.1:"));

    // With no extra CA file, the bank's self-signed authority is not in the system store, so the
    // call must fail at the transport level.
    qunsetenv("EKYC_CA_FILE");
    qputenv("EKYC_BASE_URL_DEV", bankUntrusted.httpsBase().toUtf8());
    EXPECT_THROW(await(StepFourApi().getProvinceNotHasBranch()), ApiTransportError) << "no authority trusts it yet";

    // Only the bank's authority is added. The stranger's certificate must still be refused, and
    // the error text must mention the certificate.
    qputenv("EKYC_CA_FILE", dir.filePath("bank.pem").toLocal8Bit());
    qputenv("EKYC_BASE_URL_DEV", stranger.httpsBase().toUtf8());
    try {
        await(StepFourApi().getProvinceNotHasBranch());
        ADD_FAILURE() << "a certificate of an unknown authority was accepted";
    } catch (const ApiTransportError& e) {
        EXPECT_NE(QString(e.what()).indexOf("certificate", 0, Qt::CaseInsensitive), -1) << e.what();
    }

    // The bank's server with its authority trusted. The call must decode to a SUCCESS model with
    // provinces and show no toast.
    qputenv("EKYC_BASE_URL_DEV", bank.httpsBase().toUtf8());
    const ProvinceResponseModel provinces = await(StepFourApi().getProvinceNotHasBranch());
    EXPECT_EQ(provinces.status, "SUCCESS");
    EXPECT_FALSE(provinces.data.provinceInfos.empty());
    EXPECT_TRUE(toasts.empty());
}

}  // namespace
