#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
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
        const int round = platform::IniDocument(content).value("S", "key0").value_or("-1").toInt();
        ASSERT_EQ(content, roundContent(round)) << "trial " << trial;
        // At most a lock file whose owner is gone; no temporary files.
        for (const QString& name :
             QDir(dir.root()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_TRUE(name == "t.ini" || name == "t.ini.lock") << name.toStdString();

        // A later writer gets past a lock left behind.
        ASSERT_TRUE(platform::iniWriteValue(path, "S", "key0", QByteArray::number(round)));
        EXPECT_FALSE(QFileInfo::exists(dir.path("t.ini.lock")));
    }
}

} // namespace
