#include "ini/IniFile.h"
#include "core/IniDocument.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <QLockFile>
#include <QSysInfo>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

// Runs body in a child process and returns its pid; the child never returns into the test.
template <typename Body> pid_t spawn(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// An ordinary user that cannot write a folder owned by root: the nobody account when the
// tests run as root, else the test's own user once the folder is made read-only.
constexpr uid_t Nobody = 65534;
void becomeOrdinaryUser() {
    if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
        ::_exit(3);
}

// A live writer in a process of its own that holds path's lock until it is killed, running as
// user when one is given; -1 when it could not take the lock.
pid_t holdLock(const QString& path, std::optional<uid_t> user = std::nullopt) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t holder = spawn([&] {
        if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0))
            ::_exit(3);
        QLockFile lock(path + ".lock");
        if (!lock.tryLock(0))
            ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    });
    ::close(ready[1]);
    char byte;
    const bool held = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!held)
        waitFor(holder);
    return held ? holder : -1;
}

// Entries of a folder, hidden ones included.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::iniClearCache(); }
    TempDir dir;
};

TEST_F(IniFileTest, CreatesFilesAndFoldersForTheOwnerOnly) {
    const mode_t old = ::umask(022);
    const QString path = dir.path("config/trelvy/trelvy.ini");
    EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "pPass", "secret"));
    ::umask(old);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.path("config/trelvy")), 0700u);
    EXPECT_EQ(modeOf(dir.path("config")), 0700u);
    // Nothing but the file is left beside it: no lock, no temporary file.
    EXPECT_EQ(QDir(dir.path("config/trelvy"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"trelvy.ini"});
}

TEST_F(IniFileTest, ExistingFileKeepsItsPermissions) {
    const QString path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");

    // Run as root on someone else's file, the file stays theirs.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "Proxy", "0"));
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(modeOf(path), 0640u);
    }
}

// What a switch asks before it closes WWWC: whether the write could be made, as the write
// itself then finds.
TEST_F(IniFileTest, MayWriteTellsWhatTheWriteWillFind) {
    const bool root = ::geteuid() == 0;
    const QString writable = dir.write("ok/wwwc.ini", "[PROXY]\nProxy=0\n");
    const QString readOnly = dir.write("ro/wwwc.ini", "[PROXY]\nProxy=0\n");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    // Someone else's link is never written through, by root neither.
    dir.write("link/real.ini", "[PROXY]\nProxy=0\n");
    const QString link = dir.path("link/wwwc.ini");
    ASSERT_EQ(::symlink("real.ini", QFile::encodeName(link).constData()), 0);
    if (root) {
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), Nobody, Nobody), 0);
    }
    ASSERT_TRUE(QDir().mkpath(dir.path("folder/wwwc.ini")));
    const struct {
        QString path;
        bool mayWrite;
    } cases[] = {
        {writable, true},
        {readOnly, root}, // root is stopped by no permission
        {link, !root},    // a link of one's own is followed
        {dir.path("folder/wwwc.ini"), false},
        {dir.path("missing/wwwc.ini"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(platform::iniMayWrite(c.path), c.mayWrite);
        if (!c.path.isEmpty() && !c.path.contains(QStringLiteral("missing"))) {
            EXPECT_EQ(platform::iniWriteValue(c.path, "PROXY", "Proxy", "1"), c.mayWrite);
        }
    }
}

TEST_F(IniFileTest, BatchWithARefusedEditLeavesTheFileByteIdentical) {
    const QByteArray before = "[PROXY]\r\nProxy=0\r\npServer=old\r\n";
    const QString path = dir.write("wwwc.ini", before);
    EXPECT_EQ(platform::iniReadValue(path, "PROXY", "pServer"), QByteArray("old")); // cached
    const struct stat old = statOf(path);
    {
        platform::IniBatch batch(path);
        EXPECT_TRUE(batch.setValue("PROXY", "Proxy", "1"));
        EXPECT_TRUE(batch.removeKey("PROXY", "pServer"));
        EXPECT_FALSE(batch.setValue("PROXY", "pUser", "taro\r"));
        EXPECT_TRUE(batch.setValue("PROXY", "pPass", "x"));
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(dir.read("wwwc.ini"), before);
    EXPECT_EQ(statOf(path).st_ino, old.st_ino) << "not even rewritten with the same bytes";
    EXPECT_EQ(platform::iniReadValue(path, "PROXY", "pServer"), QByteArray("old"));
    EXPECT_FALSE(platform::iniReadValue(path, "PROXY", "pPass"));
    // The lock went with the batch.
    EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "Proxy", "1"));
}

// Where the rename cannot keep the file as it is, the file is rewritten in place: a second
// hard link keeps seeing it, and another owner keeps it.
TEST_F(IniFileTest, FileWithOtherLinksOrOwnerIsWrittenInPlace) {
    const QString path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
    const QString other = dir.path("other-name.ini");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statOf(path).st_ino;
    EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(dir.read("other-name.ini"), "[PROXY]\nProxy=1\n");
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    EXPECT_EQ(entriesOf(dir.root()), (QStringList{"other-name.ini", "wwwc.ini"}));
    // Shorter than before: the old tail goes.
    EXPECT_TRUE(platform::iniRemoveKey(other, "PROXY", "Proxy"));
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\n");

    if (::geteuid() == 0) {
        const QString theirs = dir.write("theirs.ini", "[PROXY]\nProxy=0\n");
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), Nobody, Nobody), 0);
        const ino_t theirInode = statOf(theirs).st_ino;
        EXPECT_TRUE(platform::iniWriteValue(theirs, "PROXY", "pServer", "a.example"));
        EXPECT_EQ(dir.read("theirs.ini"), "[PROXY]\nProxy=0\npServer=a.example\n");
        EXPECT_EQ(statOf(theirs).st_ino, theirInode);
        EXPECT_EQ(statOf(theirs).st_uid, Nobody);
    }
}

// A folder of root's holding a wwwc.ini that everybody may write, written by an ordinary user
// in a child process. crashAt, when set, is the size the file may reach before the writer is
// killed (SIGKILL) in the middle of its write.
int writeAsOrdinaryUser(const QString& path, const QByteArray& value, off_t crashAt = 0) {
    const pid_t child = spawn([&] {
        becomeOrdinaryUser();
        if (crashAt > 0) {
            const struct rlimit limit { rlim_t(crashAt), rlim_t(crashAt) };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // A write past the limit raises SIGXFSZ: die as a killed writer does.
            ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
        }
        ::_exit(platform::iniWriteValue(path, "PROXY", "pServer", value) ? 0 : 1);
    });
    return waitFor(child);
}

class UnwritableFolderTest : public IniFileTest {
protected:
    void SetUp() override {
        IniFileTest::SetUp();
        ::chmod(QFile::encodeName(dir.root()).constData(), 0755);
        QDir(dir.root()).mkdir("ro");
        path = dir.write("ro/wwwc.ini", "[Main]\nx=1\n[PROXY]\npServer=old.example\n");
        ::chmod(QFile::encodeName(path).constData(), 0666);
        ::chmod(QFile::encodeName(dir.path("ro")).constData(), 0555);
    }
    void TearDown() override { ::chmod(QFile::encodeName(dir.path("ro")).constData(), 0755); }
    QString path;
};

TEST_F(UnwritableFolderTest, FileIsWrittenInPlaceWithNothingBesideIt) {
    const ino_t inode = statOf(path).st_ino;
    EXPECT_EQ(writeAsOrdinaryUser(path, "new.example"), 0);
    EXPECT_EQ(dir.read("ro/wwwc.ini"), "[Main]\nx=1\n[PROXY]\npServer=new.example\n");
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(entriesOf(dir.path("ro")), QStringList{"wwwc.ini"});
}

// What the README promises of a crash in the middle of an in-place write: the bytes before
// the first change stay, the rest is the new text as far as it got, and the next write goes
// through at once (the kernel dropped the crashed writer's flock; no lock file is left).
TEST_F(UnwritableFolderTest, WriterKilledInTheMiddleLeavesTheStartAndNoLock) {
    const QByteArray before = dir.read("ro/wwwc.ini");
    const QByteArray longValue(4096, 'n');
    const QByteArray after = "[Main]\nx=1\n[PROXY]\npServer=" + longValue + "\n";
    const off_t crashAt = before.size() + 100;
    const int status = writeAsOrdinaryUser(path, longValue, crashAt);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(dir.read("ro/wwwc.ini"), after.left(crashAt));
    EXPECT_EQ(entriesOf(dir.path("ro")), QStringList{"wwwc.ini"});

    EXPECT_EQ(writeAsOrdinaryUser(path, "again.example"), 0);
    EXPECT_EQ(dir.read("ro/wwwc.ini"), "[Main]\nx=1\n[PROXY]\npServer=again.example");
}

TEST_F(UnwritableFolderTest, NewFileThereFailsAndCreatesNothing) {
    const pid_t child = spawn([&] {
        becomeOrdinaryUser();
        ::_exit(platform::iniWriteValue(dir.path("ro/new.ini"), "A", "k", "v") ? 0 : 1);
    });
    EXPECT_EQ(waitFor(child), 1 << 8);
    EXPECT_EQ(entriesOf(dir.path("ro")), QStringList{"wwwc.ini"});
}

// Someone else's file that we may not write is not replaced behind their back, even in a
// folder of ours where a rename could do it (and would make the file ours).
TEST_F(IniFileTest, OthersFileThatWeMayNotWriteIsLeftAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user: run as root";
    ::chmod(QFile::encodeName(dir.root()).constData(), 0755);
    QDir(dir.root()).mkdir("ours");
    ASSERT_EQ(::chown(QFile::encodeName(dir.path("ours")).constData(), Nobody, Nobody), 0);
    const QByteArray before = "[PROXY]\nProxy=0\n";
    const QString path = dir.write("ours/wwwc.ini", before); // root's, mode 0644
    ::chmod(QFile::encodeName(path).constData(), 0644);
    const pid_t child = spawn([&] {
        becomeOrdinaryUser();
        ::_exit(platform::iniWriteValue(path, "PROXY", "Proxy", "1") ? 0 : 1);
    });
    EXPECT_EQ(waitFor(child), 1 << 8);
    EXPECT_EQ(dir.read("ours/wwwc.ini"), before);
    EXPECT_EQ(statOf(path).st_uid, 0u);
    EXPECT_EQ(entriesOf(dir.path("ours")), QStringList{"wwwc.ini"});
}

TEST_F(IniFileTest, WriteThroughASymbolicLinkWritesItsTarget) {
    const QString target = dir.write("real.ini", "[A]\nk=1\n");
    QDir(dir.root()).mkdir("links");
    const QString link = dir.path("links/wwwc.ini");
    ASSERT_TRUE(QFile::link("../real.ini", link));
    EXPECT_TRUE(platform::iniWriteValue(link, "A", "k", "2"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dir.read("real.ini"), "[A]\nk=2\n");
    EXPECT_EQ(platform::iniReadValue(link, "A", "k"), QByteArray("2"));

    // A dangling link: the write creates the file it points to.
    const QString dangling = dir.path("links/new.ini");
    ASSERT_TRUE(QFile::link("../created.ini", dangling));
    EXPECT_TRUE(platform::iniWriteValue(dangling, "A", "k", "3"));
    EXPECT_EQ(dir.read("created.ini"), "[A]\nk=3\n");
    Q_UNUSED(target);
}

// Only the user's own links and root's are followed, every link of a chain: anyone else's could
// point our write at any file of ours. The file it points to stays as it was.
TEST_F(IniFileTest, SomeoneElsesSymbolicLinkIsNeverWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a link of a second user: run as root";
    const QByteArray before = "[A]\nk=1\n";
    dir.write("real.ini", before);
    ASSERT_TRUE(QFile::link("real.ini", dir.path("theirs.ini")));
    ASSERT_EQ(::lchown(QFile::encodeName(dir.path("theirs.ini")).constData(), Nobody, Nobody), 0);
    ASSERT_TRUE(QFile::link("theirs.ini", dir.path("ours.ini"))); // root's, leading to theirs
    for (const char* name : {"theirs.ini", "ours.ini"}) {
        EXPECT_FALSE(platform::iniWriteValue(dir.path(name), "A", "k", "2")) << name;
        EXPECT_FALSE(platform::iniRemoveSection(dir.path(name), "A")) << name;
        EXPECT_EQ(dir.read("real.ini"), before) << name;
        EXPECT_TRUE(QFileInfo(dir.path(name)).isSymLink()) << name;
    }
    EXPECT_EQ(entriesOf(dir.root()), (QStringList{"ours.ini", "real.ini", "theirs.ini"}));

    // Root's own link is followed, as the user's own is.
    ASSERT_EQ(::lchown(QFile::encodeName(dir.path("theirs.ini")).constData(), 0, 0), 0);
    EXPECT_TRUE(platform::iniWriteValue(dir.path("ours.ini"), "A", "k", "2"));
    EXPECT_EQ(dir.read("real.ini"), "[A]\nk=2\n");
}

// A file that is there but cannot be read is told from a missing one, and never written: a
// write would have to start from nothing and lose what the file holds.
TEST_F(IniFileTest, FileThatCannotBeReadIsToldFromAMissingOneAndNeverWritten) {
    using platform::IniFileState;
    dir.write("plain.ini", "[A]\nk=1\n");
    QDir(dir.root()).mkdir("folder.ini");
    const struct {
        const char* name;
        IniFileState state;
    } cases[] = {
        {"plain.ini", IniFileState::Readable},    {"missing.ini", IniFileState::Missing},
        {"missing/x.ini", IniFileState::Missing}, {"plain.ini/x.ini", IniFileState::Missing},
        {"folder.ini", IniFileState::Unreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::iniFileState(dir.path(c.name)), c.state) << c.name;

    // No read permission, for an ordinary user in a folder of their own.
    ::chmod(QFile::encodeName(dir.root()).constData(), 0755);
    QDir(dir.root()).mkdir("own");
    const QByteArray before = "[A]\nk=1\n";
    const QString path = dir.write("own/trelvy.ini", before);
    ::chmod(QFile::encodeName(path).constData(), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path("own")).constData(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), Nobody, Nobody), 0);
    }
    const pid_t child = spawn([&] {
        becomeOrdinaryUser();
        if (platform::iniFileState(path) != IniFileState::Unreadable)
            ::_exit(1);
        if (platform::iniWriteValue(path, "WINPOS", "Left", "0"))
            ::_exit(2);
        ::_exit(0);
    });
    EXPECT_EQ(waitFor(child), 0);
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(dir.read("own/trelvy.ini"), before);
    EXPECT_EQ(entriesOf(dir.path("own")), QStringList{"trelvy.ini"});
}

TEST_F(IniFileTest, FilesThatAreNoRegularFilesNeitherHangNorGetWritten) {
    const QString fifo = dir.path("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(platform::iniReadValue(fifo, "A", "k"));
    EXPECT_FALSE(platform::iniWriteValue(fifo, "A", "k", "v"));
    EXPECT_FALSE(platform::iniWriteValue(dir.root(), "A", "k", "v"));
    EXPECT_FALSE(platform::iniWriteValue(QString(), "A", "k", "v"));
    EXPECT_TRUE(QFileInfo(fifo).isFile() == false);
}

TEST_F(IniFileTest, RemovingFromAMissingFileCreatesNothing) {
    const QString path = dir.path("missing/trelvy.ini");
    EXPECT_TRUE(platform::iniRemoveKey(path, "A", "k"));
    EXPECT_TRUE(platform::iniRemoveSection(path, "A"));
    EXPECT_FALSE(QFileInfo::exists(dir.path("missing")));
}

TEST_F(IniFileTest, CachedParseFollowsChangesMadeByOthers) {
    const QString path = dir.write("t.ini", "[A]\nk=1\n");
    EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("1"));

    // Same size and modification time, but a new file (identity) in its place.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    dir.write("t.new", "[A]\nk=2\n");
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(dir.path("t.new")).constData(), times, 0);
    ::rename(QFile::encodeName(dir.path("t.new")).constData(), QFile::encodeName(path).constData());
    EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("2"));

    // Changed in place with size and time put back: only a write's fresh read under the lock
    // can see it, and it must, or the write would undo the other program's change.
    {
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadWrite));
        in.write("[A]\nk=3\n");
    }
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_TRUE(platform::iniWriteValue(path, "A", "j", "x"));
    EXPECT_EQ(dir.read("t.ini"), "[A]\nk=3\nj=x\n");
}

TEST_F(IniFileTest, ReadScopeLooksAtEachFileOnceButSeesItsOwnWrites) {
    const QString path = dir.write("t.ini", "[A]\nk=1\n");
    const QString other = dir.write("u.ini", "[A]\nk=u\n");
    auto replaceBehindOurBack = [&](const char* text) {
        dir.write("t.new", text);
        ::rename(QFile::encodeName(dir.path("t.new")).constData(),
                 QFile::encodeName(path).constData());
    };
    {
        platform::IniReadScope scope;
        EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("1"));
        replaceBehindOurBack("[A]\nk=2\n");
        {
            platform::IniReadScope inner; // nested: still the outer scope's view
            EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("1"));
        }
        EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("1"));
        EXPECT_EQ(platform::iniSectionNames(path), QList<QByteArray>{"A"});
        // Another file is looked at by its own first read.
        EXPECT_EQ(platform::iniReadValue(other, "A", "k"), QByteArray("u"));
        // A write reads the file afresh under its lock and is seen by the reads after it.
        EXPECT_TRUE(platform::iniWriteValue(path, "A", "j", "x"));
        EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("2"));
        EXPECT_EQ(platform::iniReadValue(path, "A", "j"), QByteArray("x"));
        replaceBehindOurBack("[A]\nk=3\n");
        EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("2"));
    }
    // Outside a scope every read looks at the file again.
    EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("3"));
    replaceBehindOurBack("[A]\nk=4\n");
    EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("4"));
    {
        platform::IniReadScope next;
        EXPECT_EQ(platform::iniReadValue(path, "A", "k"), QByteArray("4"));
    }
}

TEST_F(IniFileTest, BatchReadsPendingEditsAndWritesOnce) {
    const QString path = dir.write("t.ini", "[PROXY]\nProxy=0\n");
    struct stat before {};
    ::stat(QFile::encodeName(path).constData(), &before);
    {
        platform::IniBatch batch(path);
        EXPECT_TRUE(batch.setValue("PROXY", "Proxy", "1"));
        EXPECT_TRUE(batch.setValue("PROXY", "pPort", "8080"));
        EXPECT_TRUE(batch.removeKey("PROXY", "Proxy"));
        EXPECT_EQ(batch.value("PROXY", "pPort"), QByteArray("8080"));
        EXPECT_FALSE(batch.value("PROXY", "Proxy"));
        EXPECT_EQ(dir.read("t.ini"), "[PROXY]\nProxy=0\n");
        // The file is locked meanwhile, also against this process.
        EXPECT_FALSE(platform::iniWriteValue(path, "PROXY", "other", "1"));
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(dir.read("t.ini"), "[PROXY]\npPort=8080\n");
    EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "other", "1"));
}

TEST_F(IniFileTest, UncommittedBatchIsWrittenWhenItGoes) {
    const QString path = dir.path("t.ini");
    {
        platform::IniBatch batch(path);
        batch.setValue("A", "k", "1");
    }
    EXPECT_EQ(dir.read("t.ini"), "[A]\nk=1\n");
}

TEST_F(IniFileTest, TwoProcessesWritingOneFileLoseNoKey) {
    const QString path = dir.write("shared.ini", "[S]\n");
    constexpr int KeysEach = 40;
    auto writer = [&](char who) {
        return spawn([&path, who] {
            for (int i = 0; i < KeysEach; ++i) {
                const QByteArray key = QByteArray(1, who) + QByteArray::number(i);
                if (!platform::iniWriteValue(path, "S", key, key))
                    ::_exit(1);
            }
        });
    };
    const pid_t a = writer('a');
    const pid_t b = writer('b');
    EXPECT_EQ(waitFor(a), 0);
    EXPECT_EQ(waitFor(b), 0);
    for (char who : {'a', 'b'}) {
        for (int i = 0; i < KeysEach; ++i) {
            const QByteArray key = QByteArray(1, who) + QByteArray::number(i);
            EXPECT_EQ(platform::iniReadValue(path, "S", key), key);
        }
    }
}

// The file as one round of the killed writer leaves it: every key holds the round's number.
QByteArray roundContent(int round) {
    QByteArray text = "[S]\n";
    for (int i = 0; i < 3000; ++i)
        text += "key" + QByteArray::number(i) + "=" + QByteArray::number(round) + "\n";
    return text;
}

TEST_F(IniFileTest, WriterKilledAtAnyMomentLeavesOldOrNewFileAndNoLitter) {
    const QString path = dir.write("t.ini", roundContent(0));
    std::mt19937 random(12345);
    for (int trial = 0; trial < 12; ++trial) {
        const pid_t child = spawn([&path] {
            for (int round = 1;; ++round) {
                platform::IniBatch batch(path);
                for (int i = 0; i < 3000; ++i)
                    batch.setValue("S", "key" + QByteArray::number(i), QByteArray::number(round));
                batch.commit();
            }
        });
        ::usleep(useconds_t(std::uniform_int_distribution<int>(1000, 60000)(random)));
        ::kill(child, SIGKILL);
        waitFor(child);

        const QByteArray content = dir.read("t.ini");
        const int round =
            QByteArray::fromStdString(
                core::IniDocument(content.toStdString()).value("S", "key0").value_or("-1"))
                .toInt();
        ASSERT_EQ(content, roundContent(round)) << "trial " << trial;
        // At most a lock file whose owner is gone, and no partial temporary file. The new file
        // is written unnamed and gets its name only just before the rename, so a kill in that
        // instant can leave one complete copy of the next round, never a part of one.
        for (const QString& name :
             QDir(dir.root()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name == "t.ini" || name == "t.ini.lock")
                continue;
            const bool completeCopy = name.size() == 12 && name.startsWith("t.ini.") &&
                                      dir.read(name) == roundContent(round + 1);
            EXPECT_TRUE(completeCopy) << name.toStdString();
            QFile::remove(dir.path(name));
        }

        // A later writer gets past a lock left behind.
        ASSERT_TRUE(platform::iniWriteValue(path, "S", "key0", QByteArray::number(round)));
        EXPECT_FALSE(QFileInfo::exists(dir.path("t.ini.lock")));
    }
}

TEST_F(IniFileTest, SixteenWritersStartedTogetherAllGetThrough) {
    // Large enough that each write holds the lock for a while.
    QByteArray text = "[Main]\n";
    while (text.size() < 512 * 1024)
        text += "key" + QByteArray::number(text.size()) + "=some value of a line\n";
    const QString path = dir.write("wwwc.ini", text + "[PROXY]\n");
    constexpr int Writers = 16;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Writers; ++i) {
        children.push_back(spawn([&path, &go, i] {
            ::close(go[1]);
            char start;
            if (::read(go[0], &start, 1) != 0) // all start when the pipe closes
                ::_exit(2);
            const QByteArray key = "writer" + QByteArray::number(i);
            ::_exit(platform::iniWriteValue(path, "PROXY", key, "1") ? 0 : 1);
        }));
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t child : children)
        EXPECT_EQ(waitFor(child), 0);
    for (int i = 0; i < Writers; ++i)
        EXPECT_EQ(platform::iniReadValue(path, "PROXY", "writer" + QByteArray::number(i)),
                  QByteArray("1"));
}

// Keeps a file's modification time at now, as if it had just been made, until stopped.
class KeepFresh {
public:
    explicit KeepFresh(const QString& path)
        : m_thread([this, name = QFile::encodeName(path)] {
              while (!m_stop) {
                  ::utimensat(AT_FDCWD, name.constData(), nullptr, 0);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~KeepFresh() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A process id that no process has any more.
QByteArray deadProcessId() {
    const pid_t child = spawn([] {});
    waitFor(child);
    return QByteArray::number(child);
}

// Lock files that their writers left behind when killed: before they wrote their process id,
// with something else in them, or with Qt's removal lock left empty beside a dead writer's
// lock. However recent they look, nobody holds them, and the next writer takes them over.
TEST_F(IniFileTest, LockOfADeadWriterIsTakenOverHoweverFreshItLooks) {
    const struct {
        const char* name;
        QByteArray lock;
        std::optional<QByteArray> removalLock;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"not a lock", "garbage", std::nullopt},
        {"empty removal lock",
         deadProcessId() + "\ntrelvy\n" + QSysInfo::machineHostName().toUtf8() + "\n",
         QByteArray()},
    };
    for (const auto& c : cases) {
        const QString path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
        const QString lock = dir.write("wwwc.ini.lock", c.lock);
        std::optional<KeepFresh> freshRemoval;
        if (c.removalLock)
            freshRemoval.emplace(dir.write("wwwc.ini.lock.rmlock", *c.removalLock));
        KeepFresh fresh(lock);
        EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "Proxy", "1")) << c.name;
        EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n") << c.name;
        QFile::remove(dir.path("wwwc.ini.lock.rmlock"));
    }
}

// In a shared sticky folder a lock file that another user left (empty, or of a process that is
// gone) can be neither taken over nor removed by anyone else. Nobody holds it, so it does not
// block the write: the write is made in place under flock on the file, and the lock stays.
TEST_F(IniFileTest, OtherUsersDeadLockInAStickyFolderDoesNotBlockTheWrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two other users: run as root";
    constexpr uid_t OtherUser = 4242;
    ::chmod(QFile::encodeName(dir.root()).constData(), 0755);
    QDir(dir.root()).mkdir("shared");
    const QString shared = dir.path("shared");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const struct {
        const char* name;
        QByteArray lock;
    } cases[] = {
        {"empty", ""},
        {"dead process",
         deadProcessId() + "\ntrelvy\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
    };
    for (const auto& c : cases) {
        const QString path = dir.write("shared/wwwc.ini", "[PROXY]\nProxy=0\n");
        const QString lock = dir.write("shared/wwwc.ini.lock", c.lock);
        ::chmod(QFile::encodeName(path).constData(), 0666);
        ::chmod(QFile::encodeName(lock).constData(), 0644);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), OtherUser, OtherUser), 0);
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), OtherUser, OtherUser), 0);
        const pid_t child = spawn([&] {
            becomeOrdinaryUser();
            ::_exit(platform::iniWriteValue(path, "PROXY", "Proxy", "1") ? 0 : 1);
        });
        EXPECT_EQ(waitFor(child), 0) << c.name;
        EXPECT_EQ(dir.read("shared/wwwc.ini"), "[PROXY]\nProxy=1\n") << c.name;
        EXPECT_EQ(statOf(path).st_uid, OtherUser) << c.name;
        EXPECT_EQ(entriesOf(shared), (QStringList{"wwwc.ini", "wwwc.ini.lock"})) << c.name;
        QFile::remove(lock);
    }

    // That user's live writer still holds the file: the write waits for it and gives up, the
    // file untouched. Once that writer is gone, its lock is left behind, and the write goes on.
    const QString path = dir.write("shared/wwwc.ini", "[PROXY]\nProxy=0\n");
    ::chmod(QFile::encodeName(path).constData(), 0666);
    const pid_t holder = holdLock(path, OtherUser);
    ASSERT_GT(holder, 0);
    platform::iniSetLockWaitForTesting(300);
    const auto writeAsNobody = [&](const QByteArray& value) {
        return waitFor(spawn([&] {
            becomeOrdinaryUser();
            ::_exit(platform::iniWriteValue(path, "PROXY", "Proxy", value) ? 0 : 1);
        }));
    };
    EXPECT_EQ(writeAsNobody("1"), 1 << 8);
    platform::iniSetLockWaitForTesting(0);
    EXPECT_EQ(dir.read("shared/wwwc.ini"), "[PROXY]\nProxy=0\n");
    ::kill(holder, SIGKILL);
    waitFor(holder);
    ASSERT_TRUE(QFileInfo::exists(path + ".lock")) << "the killed writer's lock stays";
    EXPECT_EQ(writeAsNobody("2"), 0);
    EXPECT_EQ(dir.read("shared/wwwc.ini"), "[PROXY]\nProxy=2\n");
}

// A writer that is alive keeps its lock however long it holds it: the write gives up after
// its wait and leaves the file alone. Once that writer is killed, the next write goes through.
TEST_F(IniFileTest, LockOfALiveWriterMakesTheWriteGiveUpAndLeaveTheFile) {
    const QByteArray before = "[PROXY]\nProxy=0\n";
    const QString path = dir.write("wwwc.ini", before);
    const pid_t holder = holdLock(path);
    ASSERT_GT(holder, 0);
    platform::iniSetLockWaitForTesting(300); // a live writer is waited for alike, however long
    EXPECT_FALSE(platform::iniWriteValue(path, "PROXY", "Proxy", "1"));
    platform::iniSetLockWaitForTesting(0);
    EXPECT_EQ(dir.read("wwwc.ini"), before);
    ::kill(holder, SIGKILL);
    waitFor(holder);
    EXPECT_TRUE(platform::iniWriteValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");
}

} // namespace
