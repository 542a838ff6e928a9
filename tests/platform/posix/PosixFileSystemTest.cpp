// The INI engine over the system's files: permissions, links, writes in place, locks shared
// with other processes and other users, and writers killed at any moment.
#include "platform/posix/PosixFileSystem.h"
#include "core/IniStore.h"
#include "core/support/InstantClock.h"
#include "core/support/TempFolder.h"
#include "platform/posix/LockFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using core::Bytes;
using core::Path;
using Names = std::vector<std::string>;

unsigned modeOf(const Path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

struct stat statOf(const Path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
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

// An ordinary user that cannot write a folder owned by root: the nobody account when the
// tests run as root, else the test's own user once the folder is made read-only.
constexpr uid_t Nobody = 65534;
void becomeOrdinaryUser() {
    if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
        ::_exit(3);
}

// A live writer in a process of its own that holds path's lock until it is killed, running as
// user when one is given; -1 when it could not take the lock.
pid_t holdLock(const Path& path, std::optional<uid_t> user = std::nullopt) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t holder = spawn([&] {
        if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0))
            ::_exit(3);
        platform::posix::LockFile lock(path.string() + ".lock", std::chrono::seconds(5));
        std::error_code error;
        if (lock.tryLock(error) != platform::posix::LockFile::Result::Locked)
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

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A process id that no process has any more.
Bytes deadProcessId() {
    const pid_t child = spawn([] {});
    waitFor(child);
    return std::to_string(child);
}

class PosixFileSystemTest : public ::testing::Test {
protected:
    TempFolder dir;
    platform::posix::PosixFileSystem files;
    core::SteadyClock clock;
    core::IniStore store{files, clock};
};

TEST_F(PosixFileSystemTest, CreatesFilesAndFoldersForTheOwnerOnly) {
    const mode_t old = ::umask(022);
    const Path path = dir.path("config/trelvy/trelvy.ini");
    EXPECT_TRUE(store.writeValue(path, "PROXY", "pPass", "secret"));
    ::umask(old);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.path("config/trelvy")), 0700u);
    EXPECT_EQ(modeOf(dir.path("config")), 0700u);
    // Nothing but the file is left beside it: no lock, no temporary file.
    EXPECT_EQ(dir.entries("config/trelvy"), Names{"trelvy.ini"});
}

TEST_F(PosixFileSystemTest, ExistingFileKeepsItsPermissions) {
    const Path path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
    ::chmod(path.c_str(), 0640);
    EXPECT_TRUE(store.writeValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");

    // Run as root on someone else's file, the file stays theirs.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        EXPECT_TRUE(store.writeValue(path, "PROXY", "Proxy", "0"));
        const struct stat st = statOf(path);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(modeOf(path), 0640u);
    }
}

// What a switch asks before it closes WWWC: whether the write could be made, as the write
// itself then finds.
TEST_F(PosixFileSystemTest, MayWriteTellsWhatTheWriteWillFind) {
    const bool root = ::geteuid() == 0;
    const Path writable = dir.write("ok/wwwc.ini", "[PROXY]\nProxy=0\n");
    const Path readOnly = dir.write("ro/wwwc.ini", "[PROXY]\nProxy=0\n");
    ::chmod(readOnly.c_str(), 0444);
    // Someone else's link is never written through, by root neither.
    dir.write("link/real.ini", "[PROXY]\nProxy=0\n");
    const Path link = dir.path("link/wwwc.ini");
    ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);
    if (root) {
        ASSERT_EQ(::lchown(link.c_str(), Nobody, Nobody), 0);
    }
    std::filesystem::create_directories(dir.path("folder/wwwc.ini"));
    const struct {
        Path path;
        bool mayWrite;
    } cases[] = {
        {writable, true},
        {readOnly, root}, // root is stopped by no permission
        {link, !root},    // a link of one's own is followed
        {dir.path("folder/wwwc.ini"), false},
        {dir.path("missing/wwwc.ini"), false},
        {Path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(store.mayWrite(c.path), c.mayWrite);
        if (!c.path.empty() && c.path.string().find("missing") == std::string::npos) {
            EXPECT_EQ(store.writeValue(c.path, "PROXY", "Proxy", "1"), c.mayWrite);
        }
    }
}

// Where the rename cannot keep the file as it is, the file is rewritten in place: a second
// hard link keeps seeing it, and another owner keeps it.
TEST_F(PosixFileSystemTest, FileWithOtherLinksOrOwnerIsWrittenInPlace) {
    const Path path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
    const Path other = dir.path("other-name.ini");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const ino_t inode = statOf(path).st_ino;
    EXPECT_TRUE(store.writeValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(dir.read("other-name.ini"), "[PROXY]\nProxy=1\n");
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    EXPECT_EQ(dir.entries(), (Names{"other-name.ini", "wwwc.ini"}));
    // Shorter than before: the old tail goes.
    EXPECT_TRUE(store.removeKey(other, "PROXY", "Proxy"));
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\n");

    if (::geteuid() == 0) {
        const Path theirs = dir.write("theirs.ini", "[PROXY]\nProxy=0\n");
        ASSERT_EQ(::chown(theirs.c_str(), Nobody, Nobody), 0);
        const ino_t theirInode = statOf(theirs).st_ino;
        EXPECT_TRUE(store.writeValue(theirs, "PROXY", "pServer", "a.example"));
        EXPECT_EQ(dir.read("theirs.ini"), "[PROXY]\nProxy=0\npServer=a.example\n");
        EXPECT_EQ(statOf(theirs).st_ino, theirInode);
        EXPECT_EQ(statOf(theirs).st_uid, Nobody);
    }
}

// A folder of root's holding a wwwc.ini that everybody may write, written by an ordinary user
// in a child process. crashAt, when set, is the size the file may reach before the writer is
// killed (SIGKILL) in the middle of its write.
class UnwritableFolderTest : public PosixFileSystemTest {
protected:
    void SetUp() override {
        ::chmod(dir.root().c_str(), 0755);
        std::filesystem::create_directory(dir.path("ro"));
        path = dir.write("ro/wwwc.ini", "[Main]\nx=1\n[PROXY]\npServer=old.example\n");
        ::chmod(path.c_str(), 0666);
        ::chmod(dir.path("ro").c_str(), 0555);
    }
    void TearDown() override { ::chmod(dir.path("ro").c_str(), 0755); }

    int writeAsOrdinaryUser(const Bytes& value, off_t crashAt = 0) {
        const pid_t child = spawn([&] {
            becomeOrdinaryUser();
            if (crashAt > 0) {
                const struct rlimit limit { rlim_t(crashAt), rlim_t(crashAt) };
                ::setrlimit(RLIMIT_FSIZE, &limit);
                // A write past the limit raises SIGXFSZ: die as a killed writer does.
                ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
            }
            ::_exit(store.writeValue(path, "PROXY", "pServer", value) ? 0 : 1);
        });
        return waitFor(child);
    }

    Path path;
};

TEST_F(UnwritableFolderTest, FileIsWrittenInPlaceWithNothingBesideIt) {
    const ino_t inode = statOf(path).st_ino;
    EXPECT_EQ(writeAsOrdinaryUser("new.example"), 0);
    EXPECT_EQ(dir.read("ro/wwwc.ini"), "[Main]\nx=1\n[PROXY]\npServer=new.example\n");
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(dir.entries("ro"), Names{"wwwc.ini"});
}

// What the README promises of a crash in the middle of an in-place write: the bytes before
// the first change stay, the rest is the new text as far as it got, and the next write goes
// through at once (the kernel dropped the crashed writer's flock; no lock file is left).
TEST_F(UnwritableFolderTest, WriterKilledInTheMiddleLeavesTheStartAndNoLock) {
    const Bytes before = dir.read("ro/wwwc.ini");
    const Bytes longValue(4096, 'n');
    const Bytes after = "[Main]\nx=1\n[PROXY]\npServer=" + longValue + "\n";
    const off_t crashAt = off_t(before.size()) + 100;
    const int status = writeAsOrdinaryUser(longValue, crashAt);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(dir.read("ro/wwwc.ini"), after.substr(0, std::size_t(crashAt)));
    EXPECT_EQ(dir.entries("ro"), Names{"wwwc.ini"});

    EXPECT_EQ(writeAsOrdinaryUser("again.example"), 0);
    EXPECT_EQ(dir.read("ro/wwwc.ini"), "[Main]\nx=1\n[PROXY]\npServer=again.example");
}

TEST_F(UnwritableFolderTest, NewFileThereFailsAndCreatesNothing) {
    const pid_t child = spawn([&] {
        becomeOrdinaryUser();
        ::_exit(store.writeValue(dir.path("ro/new.ini"), "A", "k", "v") ? 0 : 1);
    });
    EXPECT_EQ(waitFor(child), 1 << 8);
    EXPECT_EQ(dir.entries("ro"), Names{"wwwc.ini"});
}

// Someone else's file that we may not write is not replaced behind their back, even in a
// folder of ours where a rename could do it (and would make the file ours).
TEST_F(PosixFileSystemTest, OthersFileThatWeMayNotWriteIsLeftAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user: run as root";
    ::chmod(dir.root().c_str(), 0755);
    std::filesystem::create_directory(dir.path("ours"));
    ASSERT_EQ(::chown(dir.path("ours").c_str(), Nobody, Nobody), 0);
    const Bytes before = "[PROXY]\nProxy=0\n";
    const Path path = dir.write("ours/wwwc.ini", before); // root's, mode 0644
    ::chmod(path.c_str(), 0644);
    const pid_t child = spawn([&] {
        becomeOrdinaryUser();
        ::_exit(store.writeValue(path, "PROXY", "Proxy", "1") ? 0 : 1);
    });
    EXPECT_EQ(waitFor(child), 1 << 8);
    EXPECT_EQ(dir.read("ours/wwwc.ini"), before);
    EXPECT_EQ(statOf(path).st_uid, 0u);
    EXPECT_EQ(dir.entries("ours"), Names{"wwwc.ini"});
}

TEST_F(PosixFileSystemTest, WriteThroughASymbolicLinkWritesItsTarget) {
    dir.write("real.ini", "[A]\nk=1\n");
    std::filesystem::create_directory(dir.path("links"));
    const Path link = dir.path("links/wwwc.ini");
    std::filesystem::create_symlink("../real.ini", link);
    EXPECT_TRUE(store.writeValue(link, "A", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(dir.read("real.ini"), "[A]\nk=2\n");
    EXPECT_EQ(store.readValue(link, "A", "k"), Bytes("2"));

    // A dangling link: the write creates the file it points to.
    const Path dangling = dir.path("links/new.ini");
    std::filesystem::create_symlink("../created.ini", dangling);
    EXPECT_TRUE(store.writeValue(dangling, "A", "k", "3"));
    EXPECT_EQ(dir.read("created.ini"), "[A]\nk=3\n");
}

// Only the user's own links and root's are followed, every link of a chain: anyone else's could
// point our write at any file of ours. The file it points to stays as it was.
TEST_F(PosixFileSystemTest, SomeoneElsesSymbolicLinkIsNeverWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a link of a second user: run as root";
    const Bytes before = "[A]\nk=1\n";
    dir.write("real.ini", before);
    std::filesystem::create_symlink("real.ini", dir.path("theirs.ini"));
    ASSERT_EQ(::lchown(dir.path("theirs.ini").c_str(), Nobody, Nobody), 0);
    std::filesystem::create_symlink("theirs.ini", dir.path("ours.ini")); // root's, to theirs
    for (const char* name : {"theirs.ini", "ours.ini"}) {
        EXPECT_FALSE(store.writeValue(dir.path(name), "A", "k", "2")) << name;
        EXPECT_EQ(store.lastError(), std::errc::permission_denied) << name;
        EXPECT_FALSE(store.removeSection(dir.path(name), "A")) << name;
        EXPECT_EQ(dir.read("real.ini"), before) << name;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path(name))) << name;
    }
    EXPECT_EQ(dir.entries(), (Names{"ours.ini", "real.ini", "theirs.ini"}));

    // Root's own link is followed, as the user's own is.
    ASSERT_EQ(::lchown(dir.path("theirs.ini").c_str(), 0, 0), 0);
    EXPECT_TRUE(store.writeValue(dir.path("ours.ini"), "A", "k", "2"));
    EXPECT_EQ(dir.read("real.ini"), "[A]\nk=2\n");
}

// Links anywhere along the path follow the same rule as a link at its end: ours and root's
// are followed as the kernel follows them (a relative target from the link's own folder, ".."
// from where the link led), anyone else's never, and such a write fails and writes nothing.
TEST_F(PosixFileSystemTest, LinksAlongThePathAreFollowedOnlyWhenOursOrRoots) {
    const bool root = ::geteuid() == 0;
    constexpr uid_t OtherUser = 4242;
    const Bytes before = "[PROXY]\nProxy=0\n";
    dir.write("mine/a/b/wwwc.ini", before);
    dir.write("mine/a/wwwc.ini", before);
    dir.write("mine/wwwc.ini", before);
    // Links of ours: relative, absolute, a chain, and one whose ".." leads back up from
    // where it led.
    ASSERT_TRUE(std::filesystem::create_directory(dir.path("links")));
    std::filesystem::create_directory_symlink("../mine/a/b", dir.path("links/relative"));
    std::filesystem::create_directory_symlink(dir.path("mine/a/b"), dir.path("links/absolute"));
    std::filesystem::create_directory_symlink("relative", dir.path("links/chain"));
    // Someone else's folder, with a link of theirs to a folder of ours in it.
    std::filesystem::create_directory(dir.path("theirs"));
    std::filesystem::create_directory_symlink("../mine/a", dir.path("theirs/link"));
    std::filesystem::create_directory_symlink("../theirs/link", dir.path("links/through-theirs"));
    if (root) {
        ASSERT_EQ(::chown(dir.path("theirs").c_str(), OtherUser, OtherUser), 0);
        ASSERT_EQ(::lchown(dir.path("theirs/link").c_str(), OtherUser, OtherUser), 0);
    }
    const struct {
        const char* name;
        const char* path;
        const char* written; // the file the write reaches, when it may be made
        bool needsAnotherUser;
    } cases[] = {
        {"our relative link", "links/relative/wwwc.ini", "mine/a/b/wwwc.ini", false},
        {"our absolute link", "links/absolute/wwwc.ini", "mine/a/b/wwwc.ini", false},
        {"our chain of links", "links/chain/wwwc.ini", "mine/a/b/wwwc.ini", false},
        {"up from where our link led", "links/relative/../wwwc.ini", "mine/a/wwwc.ini", false},
        {"up twice", "links/chain/../../wwwc.ini", "mine/wwwc.ini", false},
        {"their link in the middle", "theirs/link/wwwc.ini", nullptr, true},
        {"their link, a new file", "theirs/link/new.ini", nullptr, true},
        {"their link behind ours", "links/through-theirs/b/wwwc.ini", nullptr, true},
        {"their link, then up", "theirs/link/../wwwc.ini", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsAnotherUser && !root)
            continue;
        for (const char* name : {"mine/a/b/wwwc.ini", "mine/a/wwwc.ini", "mine/wwwc.ini"})
            dir.write(name, before);
        const Path path = dir.path(c.path);
        EXPECT_EQ(store.mayWrite(path), c.written != nullptr);
        EXPECT_EQ(store.writeValue(path, "PROXY", "Proxy", "1"), c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(dir.read(c.written), "[PROXY]\nProxy=1\n");
            EXPECT_EQ(store.readValue(path, "PROXY", "Proxy"), Bytes("1"));
        } else {
            EXPECT_EQ(store.lastError(), std::errc::permission_denied);
            EXPECT_FALSE(store.removeSection(path, "PROXY"));
        }
        for (const char* name : {"mine/a/b/wwwc.ini", "mine/a/wwwc.ini", "mine/wwwc.ini"}) {
            if (!c.written || name != std::string_view(c.written)) {
                EXPECT_EQ(dir.read(name), before) << name;
            }
        }
        EXPECT_EQ(dir.entries("mine/a"), (Names{"b", "wwwc.ini"}));
    }

    // Root's link in the middle is followed, for an ordinary user too.
    if (root) {
        ::chmod(dir.root().c_str(), 0755);
        std::filesystem::create_directory(dir.path("user"));
        const Path real = dir.write("user/real/wwwc.ini", before);
        std::filesystem::create_directory_symlink("real", dir.path("user/roots"));
        for (const char* name : {"user", "user/real", "user/real/wwwc.ini"})
            ASSERT_EQ(::chown(dir.path(name).c_str(), Nobody, Nobody), 0);
        const int status = waitFor(spawn([&] {
            becomeOrdinaryUser();
            ::_exit(store.writeValue(dir.path("user/roots/wwwc.ini"), "PROXY", "Proxy", "1") ? 0
                                                                                             : 1);
        }));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(dir.read("user/real/wwwc.ini"), "[PROXY]\nProxy=1\n");
    }
}

// A file that is there but cannot be read is told from a missing one, and never written: a
// write would have to start from nothing and lose what the file holds.
TEST_F(PosixFileSystemTest, FileThatCannotBeReadIsToldFromAMissingOneAndNeverWritten) {
    using core::IniFileState;
    dir.write("plain.ini", "[A]\nk=1\n");
    std::filesystem::create_directory(dir.path("folder.ini"));
    const struct {
        const char* name;
        IniFileState state;
    } cases[] = {
        {"plain.ini", IniFileState::Readable},    {"missing.ini", IniFileState::Missing},
        {"missing/x.ini", IniFileState::Missing}, {"plain.ini/x.ini", IniFileState::Missing},
        {"folder.ini", IniFileState::Unreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.fileState(dir.path(c.name)), c.state) << c.name;

    // No read permission, for an ordinary user in a folder of their own.
    ::chmod(dir.root().c_str(), 0755);
    std::filesystem::create_directory(dir.path("own"));
    const Bytes before = "[A]\nk=1\n";
    const Path path = dir.write("own/trelvy.ini", before);
    ::chmod(path.c_str(), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path("own").c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    }
    const pid_t child = spawn([&] {
        becomeOrdinaryUser();
        if (store.fileState(path) != IniFileState::Unreadable)
            ::_exit(1);
        if (store.writeValue(path, "WINPOS", "Left", "0"))
            ::_exit(2);
        if (store.lastError() != std::errc::permission_denied)
            ::_exit(4);
        ::_exit(0);
    });
    EXPECT_EQ(waitFor(child), 0);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(dir.read("own/trelvy.ini"), before);
    EXPECT_EQ(dir.entries("own"), Names{"trelvy.ini"});
}

TEST_F(PosixFileSystemTest, FilesThatAreNoRegularFilesNeitherHangNorGetWritten) {
    const Path fifo = dir.path("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(store.readValue(fifo, "A", "k"));
    EXPECT_FALSE(store.writeValue(fifo, "A", "k", "v"));
    EXPECT_FALSE(store.writeValue(dir.root(), "A", "k", "v"));
    EXPECT_FALSE(store.writeValue(Path(), "A", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(PosixFileSystemTest, TwoProcessesWritingOneFileLoseNoKey) {
    const Path path = dir.write("shared.ini", "[S]\n");
    constexpr int KeysEach = 40;
    auto writer = [&](char who) {
        return spawn([this, &path, who] {
            for (int i = 0; i < KeysEach; ++i) {
                const Bytes key = who + std::to_string(i);
                if (!store.writeValue(path, "S", key, key))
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
            const Bytes key = who + std::to_string(i);
            EXPECT_EQ(store.readValue(path, "S", key), key);
        }
    }
}

// The file as one round of the killed writer leaves it: every key holds the round's number.
Bytes roundContent(int round) {
    Bytes text = "[S]\n";
    for (int i = 0; i < 3000; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(round) + "\n";
    return text;
}

TEST_F(PosixFileSystemTest, WriterKilledAtAnyMomentLeavesOldOrNewFileAndNoLitter) {
    const Path path = dir.write("t.ini", roundContent(0));
    std::mt19937 random(12345);
    for (int trial = 0; trial < 12; ++trial) {
        // Each writer numbers its rounds on from the file's, so that a copy left by a kill in
        // its first round is told apart from the file it would have replaced.
        const int first =
            std::stoi(core::IniDocument(dir.read("t.ini")).value("S", "key0").value_or("0")) + 1;
        const pid_t child = spawn([this, &path, first] {
            for (int round = first;; ++round) {
                core::IniBatch batch(store, path);
                for (int i = 0; i < 3000; ++i)
                    batch.setValue("S", "key" + std::to_string(i), std::to_string(round));
                batch.commit();
            }
        });
        ::usleep(useconds_t(std::uniform_int_distribution<int>(1000, 60000)(random)));
        ::kill(child, SIGKILL);
        waitFor(child);

        const Bytes content = dir.read("t.ini");
        const int round = std::stoi(core::IniDocument(content).value("S", "key0").value_or("-1"));
        ASSERT_EQ(content, roundContent(round)) << "trial " << trial;
        // At most a lock file whose owner is gone, and no partial temporary file. The new file
        // is written unnamed and gets its name only just before the rename, so a kill in that
        // instant can leave one complete copy of the next round, never a part of one.
        for (const std::string& name : dir.entries()) {
            if (name == "t.ini" || name == "t.ini.lock")
                continue;
            const bool completeCopy = name.size() == 12 && name.starts_with("t.ini.") &&
                                      dir.read(name) == roundContent(round + 1);
            EXPECT_TRUE(completeCopy) << name;
            std::filesystem::remove(dir.path(name));
        }

        // A later writer gets past a lock left behind: another run, with nothing cached that
        // would tell it the file holds the value already.
        store.clearCache();
        ASSERT_TRUE(store.writeValue(path, "S", "key0", std::to_string(round)));
        EXPECT_FALSE(std::filesystem::exists(dir.path("t.ini.lock")));
    }
}

TEST_F(PosixFileSystemTest, SixteenWritersStartedTogetherAllGetThrough) {
    // Large enough that each write holds the lock for a while.
    Bytes text = "[Main]\n";
    while (text.size() < 512 * 1024)
        text += "key" + std::to_string(text.size()) + "=some value of a line\n";
    const Path path = dir.write("wwwc.ini", text + "[PROXY]\n");
    constexpr int Writers = 16;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Writers; ++i) {
        children.push_back(spawn([this, &path, &go, i] {
            ::close(go[1]);
            char start;
            if (::read(go[0], &start, 1) != 0) // all start when the pipe closes
                ::_exit(2);
            const Bytes key = "writer" + std::to_string(i);
            ::_exit(store.writeValue(path, "PROXY", key, "1") ? 0 : 1);
        }));
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t child : children)
        EXPECT_EQ(waitFor(child), 0);
    for (int i = 0; i < Writers; ++i)
        EXPECT_EQ(store.readValue(path, "PROXY", "writer" + std::to_string(i)), Bytes("1"));
}

// A shared wwwc.ini of about 1 MB in a sticky folder, 0666, its [PROXY] in the middle, and
// the lock that its owner's killed writer left beside it. Three writers of the owner (who
// take that lock over and replace the file by rename) and three of another user (who cannot,
// and write in place) switch it at once, each to a profile of its own and each noting its
// own key. Every round ends in one whole profile, every writer that said it wrote is in the
// file, and every other byte is as it was.
TEST_F(PosixFileSystemTest, OwnerAndAnotherUserSwitchingASharedFileAtOnceTearNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two other users: run as root";
    constexpr uid_t Owner = 4242;
    ::chmod(dir.root().c_str(), 0755);
    std::filesystem::create_directory(dir.path("shared"));
    ASSERT_EQ(::chmod(dir.path("shared").c_str(), 01777), 0);
    Bytes before = "[Main]\n";
    while (before.size() < 512 * 1024)
        before += "Entry" + std::to_string(before.size()) + "=http://www.example.com/page\n";
    before += "[PROXY]\n";
    const Bytes keys[] = {"Proxy", "pServer", "pPort", "pUser", "pPass"};
    Bytes after;
    while (after.size() < 512 * 1024)
        after += "Later" + std::to_string(after.size()) + "=http://www.example.com/page\n";
    after = "[After]\n" + after;
    const Bytes proxyBefore = "Proxy=0\npServer=\npPort=0\npUser=\npPass=\n";
    constexpr int Writers = 6;
    const auto profileLine = [&](int writer, const Bytes& key) {
        return key + "=" + key + std::to_string(writer);
    };

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Path path = dir.write("shared/wwwc.ini", before + proxyBefore + after);
        const Path lock =
            dir.write("shared/wwwc.ini.lock",
                      round % 2 ? Bytes() : deadProcessId() + "\ntrelvy\n" + hostName() + "\n");
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
        ASSERT_EQ(::chown(path.c_str(), Owner, Owner), 0);
        ASSERT_EQ(::chown(lock.c_str(), Owner, Owner), 0);
        // Kept open, so that its inode is not given to a new file.
        const int original = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < Writers; ++i) {
            children.push_back(spawn([&, i] {
                const uid_t user = i % 2 ? Nobody : Owner;
                if (::setgid(user) != 0 || ::setuid(user) != 0)
                    ::_exit(3);
                ::close(go[1]);
                char start;
                if (::read(go[0], &start, 1) != 0)
                    ::_exit(2);
                core::IniBatch batch(store, path);
                for (const Bytes& key : keys)
                    batch.setValue("PROXY", key, key + std::to_string(i));
                batch.setValue("PROXY", "writer" + std::to_string(i), "done");
                ::_exit(batch.commit() ? 0 : 1);
            }));
        }
        ::close(go[0]);
        ::close(go[1]);
        std::vector<bool> wrote;
        for (pid_t child : children)
            wrote.push_back(waitFor(child) == 0);

        const Bytes text = dir.read("shared/wwwc.ini");
        ASSERT_TRUE(text.starts_with(before) && text.ends_with(after))
            << "torn, " << text.size() << " bytes";
        const Bytes proxy = text.substr(before.size(), text.size() - before.size() - after.size());
        std::vector<Bytes> lines;
        for (std::size_t start = 0; start < proxy.size();) {
            const std::size_t end = proxy.find('\n', start);
            ASSERT_NE(end, Bytes::npos) << proxy;
            lines.push_back(proxy.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_GE(lines.size(), std::size(keys)) << proxy;
        // The profile's keys keep their lines, all with one writer's values.
        const Bytes first = lines[0];
        const int winner = first.empty() ? -1 : first.back() - '0';
        ASSERT_TRUE(winner >= 0 && winner < Writers && wrote[std::size_t(winner)]) << proxy;
        for (std::size_t k = 0; k < std::size(keys); ++k)
            EXPECT_EQ(lines[k], profileLine(winner, keys[k])) << proxy;
        std::vector<Bytes> noted(lines.begin() + std::ssize(keys), lines.end());
        std::vector<Bytes> expected;
        for (int i = 0; i < Writers; ++i) {
            if (wrote[std::size_t(i)])
                expected.push_back("writer" + std::to_string(i) + "=done");
        }
        std::sort(noted.begin(), noted.end());
        EXPECT_EQ(noted, expected) << "every write that said it was made is there, once";
        EXPECT_EQ(std::count(wrote.begin(), wrote.end(), true), Writers);
        struct stat originalStat {};
        ::fstat(original, &originalStat);
        ::close(original);
        EXPECT_NE(statOf(path).st_ino, originalStat.st_ino)
            << "the owner's writers replaced the file";
        EXPECT_EQ(statOf(path).st_uid, Owner);
        EXPECT_EQ(modeOf(path), 0666u);
        std::filesystem::remove(lock);
    }
}

// A clock on which waiting takes no time, and on whose first wait something happens: what
// another writer does while this one waits.
class ClockWithAnEvent final : public core::Clock {
public:
    explicit ClockWithAnEvent(std::function<void()> event) : m_event(std::move(event)) {}
    TimePoint now() const override { return m_clock.now(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        if (m_event)
            std::exchange(m_event, nullptr)();
        m_clock.sleepFor(duration);
    }
    bool waited() const { return !m_event; }

private:
    InstantClock m_clock;
    std::function<void()> m_event;
};

// Every writer holds flock on the file itself, the one that replaces it by rename as the one
// that rewrites it in place, from before it reads until its write is done: a writer that went
// past the lock file (someone else's that it could not take over) and writes under flock
// alone then never writes at the same time, nor on a file that was replaced meanwhile.
TEST_F(PosixFileSystemTest, EveryWriterHoldsTheFileItselfUntilItsWriteIsDone) {
    const struct {
        const char* name;
        bool hardLinked; // written in place
    } cases[] = {{"replaced by rename", false}, {"written in place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
        std::filesystem::remove(dir.path("link.ini"));
        if (c.hardLinked) {
            ASSERT_EQ(::link(path.c_str(), dir.path("link.ini").c_str()), 0);
        }
        // The file as another writer opened it before this one took it.
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        {
            InstantClock instant;
            auto lock = files.lock(path, true, 1 << 20, instant, instant.now());
            ASSERT_EQ(lock.status, core::FileSystem::Lock::Status::Locked);
            EXPECT_EQ(lock.file->inPlace(), c.hardLinked);
            EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "held once read";
            const Bytes bytes = "[PROXY]\nProxy=1\n";
            EXPECT_FALSE(c.hardLinked ? lock.file->writeInPlace(bytes, 14)
                                      : lock.file->replace(bytes));
            EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "held until the write is done";
        }
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "let go";
        ::close(other);
        EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");
    }

    // A writer waits for another's flock on the file, up to its 8 s (on a clock that takes no
    // time), and then gives up with the file as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
        std::filesystem::remove(dir.path("link.ini"));
        if (c.hardLinked) {
            ASSERT_EQ(::link(path.c_str(), dir.path("link.ini").c_str()), 0);
        }
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        InstantClock instant;
        core::IniStore waiting{files, instant};
        EXPECT_FALSE(waiting.writeValue(path, "PROXY", "Proxy", "1"));
        EXPECT_EQ(waiting.lastError(), std::errc::device_or_resource_busy);
        EXPECT_GE(instant.now() - InstantClock().now(), std::chrono::seconds(8));
        EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=0\n");
        EXPECT_FALSE(std::filesystem::exists(dir.path("wwwc.ini.lock")));
        ::close(other);
    }
}

// A writer that waited for the file while another replaced it by rename finds, once it holds
// the file, that the path names another file now: it starts again on that one, and the other
// writer's change stays.
TEST_F(PosixFileSystemTest, WriterThatHeldAReplacedFileStartsAgainOnTheNewOne) {
    const struct {
        const char* name;
        bool hardLinked;
    } cases[] = {{"replaced by rename", false}, {"written in place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
        std::filesystem::remove(dir.path("link.ini"));
        if (c.hardLinked) {
            ASSERT_EQ(::link(path.c_str(), dir.path("link.ini").c_str()), 0);
        }
        int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        // The other writer puts its new file in place and lets the old one go.
        ClockWithAnEvent clock([&] {
            dir.write("new.ini", "[PROXY]\nProxy=0\npServer=theirs.example\n");
            ::rename(dir.path("new.ini").c_str(), path.c_str());
            ::close(std::exchange(other, -1));
        });
        core::IniStore waiting{files, clock};
        EXPECT_TRUE(waiting.writeValue(path, "PROXY", "Proxy", "1"));
        EXPECT_TRUE(clock.waited());
        EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\npServer=theirs.example\n");
        if (other >= 0)
            ::close(other);
    }
}

// Keeps a file's modification time at now, as if it had just been made, until stopped.
class KeepFresh {
public:
    explicit KeepFresh(const Path& path)
        : m_thread([this, name = path.string()] {
              while (!m_stop) {
                  ::utimensat(AT_FDCWD, name.c_str(), nullptr, 0);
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

// Lock files that their writers left behind when killed: before they wrote their process id,
// with something else in them, or with the removal lock left empty beside a dead writer's
// lock. However recent they look, nobody holds them, and the next writer takes them over.
TEST_F(PosixFileSystemTest, LockOfADeadWriterIsTakenOverHoweverFreshItLooks) {
    const struct {
        const char* name;
        Bytes lock;
        std::optional<Bytes> removalLock;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"not a lock", "garbage", std::nullopt},
        {"empty removal lock", deadProcessId() + "\ntrelvy\n" + hostName() + "\n", Bytes()},
    };
    for (const auto& c : cases) {
        const Path path = dir.write("wwwc.ini", "[PROXY]\nProxy=0\n");
        const Path lock = dir.write("wwwc.ini.lock", c.lock);
        std::optional<KeepFresh> freshRemoval;
        if (c.removalLock)
            freshRemoval.emplace(dir.write("wwwc.ini.lock.rmlock", *c.removalLock));
        KeepFresh fresh(lock);
        EXPECT_TRUE(store.writeValue(path, "PROXY", "Proxy", "1")) << c.name;
        EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n") << c.name;
        std::filesystem::remove(dir.path("wwwc.ini.lock.rmlock"));
    }
}

// In a shared sticky folder a lock file that another user left (empty, or of a process that is
// gone) can be neither taken over nor removed by anyone else. Nobody holds it, so it does not
// block the write: the write is made in place under flock on the file, and the lock stays.
TEST_F(PosixFileSystemTest, OtherUsersDeadLockInAStickyFolderDoesNotBlockTheWrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two other users: run as root";
    constexpr uid_t OtherUser = 4242;
    ::chmod(dir.root().c_str(), 0755);
    std::filesystem::create_directory(dir.path("shared"));
    const Path shared = dir.path("shared");
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const struct {
        const char* name;
        Bytes lock;
    } cases[] = {
        {"empty", ""},
        {"dead process", deadProcessId() + "\ntrelvy\n" + hostName() + "\n"},
    };
    for (const auto& c : cases) {
        const Path path = dir.write("shared/wwwc.ini", "[PROXY]\nProxy=0\n");
        const Path lock = dir.write("shared/wwwc.ini.lock", c.lock);
        ::chmod(path.c_str(), 0666);
        ::chmod(lock.c_str(), 0644);
        ASSERT_EQ(::chown(path.c_str(), OtherUser, OtherUser), 0);
        ASSERT_EQ(::chown(lock.c_str(), OtherUser, OtherUser), 0);
        const pid_t child = spawn([&] {
            becomeOrdinaryUser();
            ::_exit(store.writeValue(path, "PROXY", "Proxy", "1") ? 0 : 1);
        });
        EXPECT_EQ(waitFor(child), 0) << c.name;
        EXPECT_EQ(dir.read("shared/wwwc.ini"), "[PROXY]\nProxy=1\n") << c.name;
        EXPECT_EQ(statOf(path).st_uid, OtherUser) << c.name;
        EXPECT_EQ(dir.entries("shared"), (Names{"wwwc.ini", "wwwc.ini.lock"})) << c.name;
        std::filesystem::remove(lock);
    }

    // That user's live writer still holds the file: the write waits for it and gives up, the
    // file untouched. Once that writer is gone, its lock is left behind, and the write goes on.
    const Path path = dir.write("shared/wwwc.ini", "[PROXY]\nProxy=0\n");
    ::chmod(path.c_str(), 0666);
    const pid_t holder = holdLock(path, OtherUser);
    ASSERT_GT(holder, 0);
    const auto writeAsNobody = [&](const Bytes& value) {
        return waitFor(spawn([&] {
            becomeOrdinaryUser();
            InstantClock instant; // a live writer is waited for alike, however long
            core::IniStore waiting{files, instant};
            ::_exit(waiting.writeValue(path, "PROXY", "Proxy", value) ? 0 : 1);
        }));
    };
    EXPECT_EQ(writeAsNobody("1"), 1 << 8);
    EXPECT_EQ(dir.read("shared/wwwc.ini"), "[PROXY]\nProxy=0\n");
    ::kill(holder, SIGKILL);
    waitFor(holder);
    ASSERT_TRUE(std::filesystem::exists(path.string() + ".lock"))
        << "the killed writer's lock stays";
    EXPECT_EQ(writeAsNobody("2"), 0);
    EXPECT_EQ(dir.read("shared/wwwc.ini"), "[PROXY]\nProxy=2\n");
}

// Something at the lock file's name that is no lock file (a folder, a FIFO, a link that
// leads nowhere or to a file of ours) is nobody's lock: nothing we could take over, and when
// another user made it in a sticky folder, nothing we could remove. It blocks nothing: the
// write goes through at once under flock on the file, and the thing stays as it was. A FIFO
// there is never opened so that it blocks, and a link there is never followed. One of our own
// is left alone alike: the program removes only the lock files it makes.
TEST_F(PosixFileSystemTest, LockNameThatIsNoLockFileBlocksNothing) {
    const bool root = ::geteuid() == 0;
    constexpr uid_t OtherUser = 4242;
    ::chmod(dir.root().c_str(), 0755);
    const Path shared = dir.path("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), root ? 01777 : 0700), 0);
    const Bytes ours = "[PROXY]\nProxy=0\n";
    enum class Kind { Folder, Fifo, Link };
    const struct {
        const char* name;
        Kind kind;
        const char* linkTarget;
        bool theirs;
    } cases[] = {
        {"their folder", Kind::Folder, nullptr, true},
        {"their FIFO", Kind::Fifo, nullptr, true},
        {"their link to nothing", Kind::Link, "made-by-the-write.ini", true},
        {"their link to a file of ours", Kind::Link, "../ours.ini", true},
        {"our own folder", Kind::Folder, nullptr, false},
        {"our own FIFO", Kind::Fifo, nullptr, false},
    };
    for (const bool fileIsOurs : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fileIsOurs ? ", our file" : ", their file"));
            if ((c.theirs || !fileIsOurs) && !root)
                continue; // needs another user
            const uid_t writer = root ? Nobody : ::geteuid();
            const uid_t maker = c.theirs ? OtherUser : writer;
            dir.write("ours.ini", ours);
            const Path path = dir.write("shared/wwwc.ini", "[PROXY]\nProxy=0\n");
            ::chmod(path.c_str(), 0666);
            ASSERT_EQ(::lchown(path.c_str(), fileIsOurs ? writer : OtherUser, gid_t(-1)), 0);
            const Path lock = dir.path("shared/wwwc.ini.lock");
            switch (c.kind) {
            case Kind::Folder:
                ASSERT_EQ(::mkdir(lock.c_str(), 0755), 0);
                break;
            case Kind::Fifo:
                ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
                break;
            case Kind::Link:
                ASSERT_EQ(::symlink(c.linkTarget, lock.c_str()), 0);
                break;
            }
            ASSERT_EQ(::lchown(lock.c_str(), maker, gid_t(-1)), 0);
            const int status = waitFor(spawn([&] {
                becomeOrdinaryUser();
                InstantClock instant; // what would block would block for good
                core::IniStore writing{files, instant};
                ::_exit(writing.writeValue(path, "PROXY", "Proxy", "1") ? 0 : 1);
            }));
            EXPECT_EQ(status, 0);
            EXPECT_EQ(dir.read("shared/wwwc.ini"), "[PROXY]\nProxy=1\n");
            struct stat st {};
            ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, maker);
            EXPECT_TRUE(c.kind == Kind::Folder ? S_ISDIR(st.st_mode)
                        : c.kind == Kind::Fifo ? S_ISFIFO(st.st_mode)
                                               : S_ISLNK(st.st_mode));
            EXPECT_EQ(dir.read("ours.ini"), ours);
            EXPECT_EQ(dir.entries("shared"), (Names{"wwwc.ini", "wwwc.ini.lock"}));
            std::filesystem::remove(lock);
        }
    }
}

// A writer that is alive keeps its lock however long it holds it: the write gives up after
// its wait (8 s, on a clock that takes no time) and leaves the file alone. Once that writer is
// killed, the next write goes through.
TEST_F(PosixFileSystemTest, LockOfALiveWriterMakesTheWriteGiveUpAndLeaveTheFile) {
    const Bytes before = "[PROXY]\nProxy=0\n";
    const Path path = dir.write("wwwc.ini", before);
    const pid_t holder = holdLock(path);
    ASSERT_GT(holder, 0);
    InstantClock instant;
    core::IniStore waiting{files, instant};
    EXPECT_FALSE(waiting.writeValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(waiting.lastError(), std::errc::device_or_resource_busy);
    EXPECT_GE(instant.now() - InstantClock().now(), std::chrono::seconds(8));
    EXPECT_EQ(dir.read("wwwc.ini"), before);
    ::kill(holder, SIGKILL);
    waitFor(holder);
    EXPECT_TRUE(waiting.writeValue(path, "PROXY", "Proxy", "1"));
    EXPECT_EQ(dir.read("wwwc.ini"), "[PROXY]\nProxy=1\n");
}

} // namespace
