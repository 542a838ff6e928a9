// An older trelvy, which took its lock files with Qt's QLockFile, may still be running beside
// this one: the two must keep each other out of a file and take over each other's dead locks.
// The engine's own tests are in tests/core and tests/platform/posix.
#include "core/IniStore.h"
#include "core/support/InstantClock.h"
#include "platform/posix/PosixFileSystem.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace ui::qt {

namespace {

core::Path toPath(const QString& path) {
    return core::Path(QFile::encodeName(path).toStdString());
}

class QtLockFileTest : public ::testing::Test {
protected:
    TempDir dir;
    platform::posix::PosixFileSystem files;
    InstantClock clock; // a held lock is waited for 8 s, which take no time here
    core::IniStore store{files, clock};
};

TEST_F(QtLockFileTest, OurLockKeepsQLockFileOutAndReadsToItAsALiveOne) {
    const QString path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
    QLockFile older(path + ".lock");
    older.setStaleLockTime(5000);
    {
        core::IniBatch batch(store, toPath(path));
        ASSERT_TRUE(batch.setValue("PROXY", "Proxy", "1"));
        EXPECT_FALSE(older.tryLock(0));
        qint64 pid = 0;
        QString host;
        QString app;
        ASSERT_TRUE(older.getLockInfo(&pid, &host, &app));
        EXPECT_EQ(pid, ::getpid());
        EXPECT_EQ(app, QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).fileName());
        EXPECT_FALSE(older.removeStaleLockFile()) << "Qt must not take a live lock for stale";
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_TRUE(older.tryLock(0)) << "our lock went with the batch";
    older.unlock();
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");
}

TEST_F(QtLockFileTest, QLockFileKeepsOurWriteOut) {
    const QByteArray before = "[PROXY]\nProxy=0\n";
    const QString path = dir.write("wwwc.ini", before);
    QLockFile older(path + ".lock");
    ASSERT_TRUE(older.tryLock(0));
    EXPECT_FALSE(store.writeValue(toPath(path), "PROXY", "Proxy", "1"));
    EXPECT_EQ(store.lastError(), std::errc::device_or_resource_busy);
    EXPECT_EQ(dir.read("wwwc.ini"), before);
    older.unlock();
    EXPECT_TRUE(store.writeValue(toPath(path), "PROXY", "Proxy", "1"));
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");
}

// An older trelvy killed while it held its lock leaves the lock file behind; it is taken over
// at once, as it is when our own writer was killed.
TEST_F(QtLockFileTest, LockOfAKilledOlderWriterIsTakenOver) {
    const QString path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
    const pid_t older = ::fork();
    if (older == 0) {
        QLockFile lock(path + ".lock");
        ::_exit(lock.tryLock(0) ? (::kill(::getpid(), SIGKILL), 0) : 1);
    }
    int status = 0;
    ::waitpid(older, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFileInfo::exists(path + ".lock"));
    EXPECT_TRUE(store.writeValue(toPath(path), "PROXY", "Proxy", "1"));
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");
    EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
}

} // namespace

} // namespace ui::qt
