// The host program as a process, watched from outside: its first page comes without the web engine or
// the camera stack, with the virtual cameras and with the machine's; a stop signal ends it cleanly with
// its temporary folder and the photo in it, and a run that was killed leaves nothing the next start keeps.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "support/TestSupport.h"

using ekyc::test::waitUntil;

namespace {

// A sanitizer build starts in about two seconds and stops in less: room for a machine many times slower,
// while a host that never gets there fails its test in well under a minute.
constexpr auto kStartPatience = std::chrono::seconds(40);
constexpr auto kStopPatience = std::chrono::seconds(20);

// One run of the host with a temporary folder of the test's own and a back end that refuses at once.
class Host {
public:
    Host(const QString& temporaryFolder, const QString& camera) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", temporaryFolder);
        environment.insert("EKYC_BASE_URL_DEV", "http://127.0.0.1:9/");
        environment.insert("EKYC_DEFAULT_LOGO_URL", "http://127.0.0.1:9/media/partner-logo.png");
        environment.remove("QT_MEDIA_BACKEND");  // the host's own choice
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(EKYC_HOST_EXECUTABLE), {"--env", "dev", "--camera", camera});
    }
    ~Host() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10'000);
        }
    }

    // The first page has asked the host for its configuration.
    bool waitForFirstPage() {
        return waitUntil(
            [this] {
                output_ += process_.readAll();
                return output_.contains("[host] config requested") || process_.state() == QProcess::NotRunning;
            },
            kStartPatience) &&
               output_.contains("[host] config requested");
    }
    bool hasLoaded(const char* library) const {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process_.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }
    qint64 pid() const { return process_.processId(); }
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
    bool waitForEnd() { return process_.waitForFinished(static_cast<int>(kStopPatience.count() * 1000)); }
    QProcess& process() { return process_; }
    QByteArray output() { return output_ += process_.readAll(); }

private:
    QProcess process_;
    QByteArray output_;
};

QStringList moduleFolders(const QTemporaryDir& parent) {
    return QDir(parent.path()).entryList({QStringLiteral("ekyc-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

const QString kVirtualCamera = QStringLiteral("virtual:" EKYC_DEFAULT_ASSET_ROOT "/assets/samples/face/01-face.png");

struct Start {
    const char* name;
    QString camera;
    std::vector<const char*> absent;  // libraries not loaded by the first page
};

void PrintTo(const Start& s, std::ostream* out) { *out << s.name; }

class HostStartTest : public testing::TestWithParam<Start> {};

TEST_P(HostStartTest, TheFirstPageComesWithoutWhatLaterStepsNeed) {
    QTemporaryDir folder;
    Host host(folder.path(), GetParam().camera);
    ASSERT_TRUE(host.waitForFirstPage()) << host.output().toStdString();
    EXPECT_TRUE(host.hasLoaded("libekyc.so"));
    for (const char* library : GetParam().absent) EXPECT_FALSE(host.hasLoaded(library)) << library;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, HostStartTest,
    testing::Values(Start{"Virtual", kVirtualCamera,
                          {"libekyc_web.so", "libQt6WebEngineCore", "libekyc_cameras.so", "libQt6Multimedia",
                           "libavcodec", "libavformat"}},
                    // The machine's cameras are listed at start from the video nodes, without Qt Multimedia.
                    Start{"System", QStringLiteral("system"),
                          {"libekyc_web.so", "libQt6WebEngineCore", "libekyc_cameras.so", "libQt6Multimedia",
                           "libavcodec", "libavformat"}}),
    [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

class HostStopTest : public testing::TestWithParam<int> {};

TEST_P(HostStopTest, EndsCleanlyAndTakesItsTemporaryFolder) {
    QTemporaryDir folder;
    Host host(folder.path(), kVirtualCamera);
    ASSERT_TRUE(host.waitForFirstPage()) << host.output().toStdString();
    const QString own = QStringLiteral("ekyc-%1-").arg(host.pid());
    ASSERT_EQ(moduleFolders(folder).size(), 1);
    ASSERT_TRUE(moduleFolders(folder).front().startsWith(own)) << moduleFolders(folder).front().toStdString();
    // A photo waiting for its upload.
    QFile photo(folder.filePath(moduleFolders(folder).front() + "/front.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("\xFF\xD8\xFF card");
    photo.close();

    host.signal(GetParam());
    ASSERT_TRUE(host.waitForEnd());
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit) << host.output().toStdString();
    EXPECT_EQ(host.process().exitCode(), 128 + GetParam()) << host.output().toStdString();
    EXPECT_TRUE(moduleFolders(folder).isEmpty()) << moduleFolders(folder).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, HostStopTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

TEST(HostRestart, AKilledRunsFolderGoesAtTheNextStart) {
    QTemporaryDir folder;
    auto killed = std::make_unique<Host>(folder.path(), kVirtualCamera);
    ASSERT_TRUE(killed->waitForFirstPage()) << killed->output().toStdString();
    ASSERT_EQ(moduleFolders(folder).size(), 1);
    const QString left = moduleFolders(folder).front();
    ASSERT_TRUE(QFile(folder.filePath(left + "/front.jpg")).open(QIODevice::WriteOnly));
    killed->signal(SIGKILL);
    ASSERT_TRUE(killed->waitForEnd());
    killed.reset();
    ASSERT_TRUE(moduleFolders(folder).contains(left)) << "a killed run cannot clean up";

    Host next(folder.path(), kVirtualCamera);
    ASSERT_TRUE(next.waitForFirstPage()) << next.output().toStdString();
    const QStringList now = moduleFolders(folder);
    ASSERT_EQ(now.size(), 1) << now.join(' ').toStdString();
    EXPECT_TRUE(now.front().startsWith(QStringLiteral("ekyc-%1-").arg(next.pid()))) << now.front().toStdString();
}

}  // namespace
