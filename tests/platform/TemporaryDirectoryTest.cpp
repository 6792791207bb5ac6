// What the module's start-up removes of earlier runs: only folders of its own name pattern and of this
// user whose run has ended; never a folder a running process holds or was just making, never this
// run's own, never what a link points at, also when a folder is swapped for a link while it is removed.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/TemporaryDirectory.h"

using ekyc::TemporaryDirectory;

namespace {

// The number of a process that has ended.
qint64 endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

bool writeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("\xFF\xD8\xFF photo") > 0;
}

enum class Kind { folder, lockedFolder, foreignFolder, file, link };

struct Leftover {
    const char* name;
    Kind kind;
    QString entry;  // the name in the temporary folder
    bool removed;
};

void PrintTo(const Leftover& l, std::ostream* out) { *out << l.name; }

std::vector<Leftover> leftovers() {
    const QString ended = QString::number(endedProcess());
    return {
        {"EndedRun", Kind::folder, "ekyc-" + ended + "-Ab12Cd", true},
        {"EarlierRunUnderThisNumber", Kind::folder, QStringLiteral("ekyc-%1-Ef34Gh").arg(::getpid()), true},
        // Its number may be taken by a process of another namespace: the lock says it runs.
        {"LockedByARunningProcess", Kind::lockedFolder, "ekyc-" + ended + "-Ij56Kl", false},
        // Made, not yet locked.
        {"RunStillStarting", Kind::folder, QStringLiteral("ekyc-%1-Mn78Op").arg(::getppid()), false},
        {"AnotherUsersFolder", Kind::foreignFolder, "ekyc-" + ended + "-Qr90St", false},
        {"FileOfTheSameName", Kind::file, "ekyc-" + ended + "-Uv12Wx", false},
        {"LinkOfTheSameName", Kind::link, "ekyc-" + ended + "-Yz34Ab", false},
        {"NameWithoutANumber", Kind::folder, QStringLiteral("ekyc-Cd56Ef"), false},
        {"ShortRandomPart", Kind::folder, "ekyc-" + ended + "-Gh7", false},
        {"SomethingAfter", Kind::folder, "ekyc-" + ended + "-Ij89Kl.old", false},
        {"OtherPrefix", Kind::folder, "photos-" + ended + "-Mn01Op", false},
    };
}

class LeftoverTest : public testing::TestWithParam<Leftover> {};

TEST_P(LeftoverTest, IsRemovedOnlyWhenItsRunHasEnded) {
    const Leftover& leftover = GetParam();
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString path = QDir(parent.path()).filePath(leftover.entry);
    QTemporaryDir elsewhere;  // what a link points at
    int lock = -1;
    switch (leftover.kind) {
        case Kind::folder:
        case Kind::lockedFolder:
        case Kind::foreignFolder:
            ASSERT_TRUE(QDir().mkpath(path + "/nested/inner"));
            ASSERT_TRUE(writeFile(path + "/front.jpg"));
            ASSERT_TRUE(writeFile(path + "/nested/inner/video.mp4"));
            // A link inside goes with the folder; what it points at stays.
            ASSERT_TRUE(writeFile(elsewhere.filePath("front.jpg")));
            ASSERT_TRUE(QFile::link(elsewhere.path(), path + "/nested/elsewhere"));
            if (leftover.kind == Kind::lockedFolder) {
                lock = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
                ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
            }
            if (leftover.kind == Kind::foreignFolder && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
                GTEST_SKIP() << "only root can give a folder to another user here";
            break;
        case Kind::file:
            ASSERT_TRUE(writeFile(path));
            break;
        case Kind::link:
            ASSERT_TRUE(writeFile(elsewhere.filePath("front.jpg")));
            ASSERT_TRUE(QFile::link(elsewhere.path(), path));
            break;
    }

    EXPECT_EQ(TemporaryDirectory::removeLeftovers(parent.path()), leftover.removed ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(path), !leftover.removed);
    if (leftover.kind != Kind::file) {
        EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("front.jpg")));
    }
    if (lock >= 0) ::close(lock);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoverTest, testing::ValuesIn(leftovers()),
                         [](const testing::TestParamInfo<Leftover>& info) { return std::string(info.param.name); });

// Every file under `root`, by its path below it, in order.
std::string filesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files.join(", ").toStdString();
}

// Another user swaps a folder of the leftover (the leftover itself or one inside it) for a link to a
// folder of the victim's, between the check and the removal. The victim's folder holds the same names,
// so that whatever followed the link or walked by path would find something to delete there.
struct Swap {
    const char* name;
    QString swapped;  // below the leftover; "" for the leftover itself
};

void PrintTo(const Swap& s, std::ostream* out) { *out << s.name; }

class SwapTest : public testing::TestWithParam<Swap> {};

TEST_P(SwapTest, RemovesNothingOutsideTheFolderChecked) {
    QTemporaryDir parent, victim, aside;
    ASSERT_TRUE(parent.isValid() && victim.isValid() && aside.isValid());
    const QString leftover = QDir(parent.path()).filePath("ekyc-" + QString::number(endedProcess()) + "-Ab12Cd");
    for (const QString& root : {leftover, victim.path()}) {
        ASSERT_TRUE(QDir().mkpath(root + "/nested/inner"));
        for (const char* file : {"/front.jpg", "/nested/back.jpg", "/nested/inner/video.mp4"})
            ASSERT_TRUE(writeFile(root + file));
    }
    const std::string victimFiles = filesUnder(victim.path());
    ASSERT_EQ(victimFiles, "front.jpg, nested/back.jpg, nested/inner/video.mp4");

    const QString swapped = GetParam().swapped.isEmpty() ? leftover : leftover + "/" + GetParam().swapped;
    int swaps = 0;
    const int removed = TemporaryDirectory::removeLeftovers(parent.path(), [&](const QString& folder) {
        if (folder != swapped) return;
        ++swaps;
        ASSERT_TRUE(QDir().rename(folder, aside.filePath("moved")));
        ASSERT_TRUE(QFile::link(victim.path(), folder));
    });

    EXPECT_EQ(swaps, 1) << "the folder was not reached";
    EXPECT_EQ(filesUnder(victim.path()), victimFiles);
    EXPECT_TRUE(QFileInfo(swapped).isSymLink()) << "the link was replaced by something else";
    EXPECT_EQ(removed, 0) << "a folder that is not empty counted as removed";
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwapTest,
                         testing::Values(Swap{"TheFolder", ""}, Swap{"ASubfolder", "nested"},
                                         Swap{"ASubfolderDeeper", "nested/inner"}),
                         [](const testing::TestParamInfo<Swap>& info) { return std::string(info.param.name); });

TEST(TemporaryDirectory, TheRunsOwnFolderStaysAndIsLocked) {
    const QString own = TemporaryDirectory::path();
    ASSERT_TRUE(writeFile(own + "/front.jpg"));
    const QString name = QFileInfo(own).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("ekyc-%1-").arg(::getpid()))) << name.toStdString();

    TemporaryDirectory::removeLeftovers(QFileInfo(own).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(own + "/front.jpg"));
    const int probe = ::open(QFile::encodeName(own).constData(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "another run could take it for a leftover";
    ::close(probe);
    QFile::remove(own + "/front.jpg");
}

}  // namespace
