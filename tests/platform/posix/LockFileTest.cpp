// The lock file beside an INI file, in the format and with the rules of QLockFile's, which an
// older trelvy still running takes for the same file.
#include "platform/posix/LockFile.h"
#include "core/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::posix::LockFile;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string deadProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return std::to_string(child);
}

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST(LockFile, HoldsItsFileWithFlockAndNamesItsProcessAsQLockFileDoes) {
    TempFolder dir;
    const std::string path = dir.path("wwwc.ini.lock").string();
    {
        LockFile lock(path, std::chrono::seconds(5));
        std::error_code error;
        ASSERT_EQ(lock.tryLock(error), LockFile::Result::Locked);
        const std::vector<std::string> lines = linesOf(dir.read("wwwc.ini.lock"));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], std::to_string(::getpid()));
        EXPECT_EQ(lines[1], std::filesystem::read_symlink("/proc/self/exe").filename().string());
        EXPECT_EQ(lines[2], hostName());
        EXPECT_EQ(dir.read("wwwc.ini.lock").back(), '\n');

        // Held: no second lock, and no flock for anyone who would remove it.
        LockFile second(path, std::chrono::seconds(5));
        EXPECT_EQ(second.tryLock(error), LockFile::Result::Held);
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << "unlocking removes the file";
}

// Whose lock a writer may take over, by what the lock file says and how old it is.
TEST(LockFile, TakesOverOnlyALockWhoseOwnerIsGoneOrTooOld) {
    const std::string me = std::to_string(::getpid());
    const std::string myName = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const std::string host = hostName();
    const struct {
        const char* name;
        std::string contents;
        bool old; // last changed a minute ago
        bool takenOver;
    } cases[] = {
        {"process gone", deadProcessId() + "\ntrelvy\n" + host + "\n", false, true},
        {"process alive", me + "\n" + myName + "\n" + host + "\n", false, false},
        {"process id now of another program", me + "\nother-program\n" + host + "\n", false, true},
        {"an earlier boot", me + "\n" + myName + "\n" + host + "\n\nold-boot-id\n", false, true},
        {"another machine, fresh", deadProcessId() + "\ntrelvy\nelsewhere\nother-id\n", false,
         false},
        {"another machine, old", deadProcessId() + "\ntrelvy\nelsewhere\nother-id\n", true, true},
        {"no process id, fresh", "", false, false},
        {"no process id, old", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto path = dir.write("wwwc.ini.lock", c.contents);
        if (c.old)
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::minutes(1));
        LockFile lock(path.string(), std::chrono::seconds(5));
        std::error_code error;
        EXPECT_EQ(lock.tryLock(error),
                  c.takenOver ? LockFile::Result::Locked : LockFile::Result::Held);
        if (c.takenOver) {
            EXPECT_EQ(linesOf(dir.read("wwwc.ini.lock")).at(0), me);
        } else {
            EXPECT_EQ(dir.read("wwwc.ini.lock"), c.contents);
        }
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".rmlock"));
    }
}

// However dead a lock file looks, one that somebody holds with flock is never removed.
TEST(LockFile, NeverRemovesALockThatSomeoneHolds) {
    TempFolder dir;
    const std::string contents = deadProcessId() + "\ntrelvy\n" + hostName() + "\n";
    const auto path = dir.write("wwwc.ini.lock", contents);
    const int holder = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    LockFile lock(path.string(), std::chrono::seconds(5));
    std::error_code error;
    EXPECT_EQ(lock.tryLock(error), LockFile::Result::Held);
    EXPECT_EQ(dir.read("wwwc.ini.lock"), contents);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".rmlock"));
    ::close(holder);
    EXPECT_EQ(lock.tryLock(error), LockFile::Result::Locked);
}

// Only a regular file at the name is a lock. A link there is never followed, not even to read
// what it leads to (here a dead writer's lock, which would be taken over), and a folder or a
// FIFO is neither opened so that it waits nor removed, however old.
TEST(LockFile, NothingButARegularFileIsALock) {
    enum class Kind { Link, Folder, Fifo };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"a link to a dead writer's lock", Kind::Link},
                 {"a folder", Kind::Folder},
                 {"a FIFO", Kind::Fifo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string dead = deadProcessId() + "\ntrelvy\n" + hostName() + "\n";
        const auto target = dir.write("dead.lock", dead);
        const auto path = dir.path("wwwc.ini.lock");
        switch (c.kind) {
        case Kind::Link:
            std::filesystem::create_symlink("dead.lock", path);
            break;
        case Kind::Folder:
            std::filesystem::create_directory(path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        }
        std::filesystem::last_write_time(target, std::filesystem::file_time_type::clock::now() -
                                                     std::chrono::minutes(1));
        const struct timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
        LockFile lock(path.string(), std::chrono::seconds(5));
        std::error_code error;
        EXPECT_EQ(lock.tryLock(error), LockFile::Result::Held);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(),
                  c.kind == Kind::Link     ? std::filesystem::file_type::symlink
                  : c.kind == Kind::Folder ? std::filesystem::file_type::directory
                                           : std::filesystem::file_type::fifo);
        EXPECT_EQ(dir.read("dead.lock"), dead);
    }
}

TEST(LockFile, FolderThatTakesNoFileFailsWithTheReason) {
    TempFolder dir;
    LockFile lock(dir.path("missing/wwwc.ini.lock").string(), std::chrono::seconds(5));
    std::error_code error;
    EXPECT_EQ(lock.tryLock(error), LockFile::Result::Failed);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

} // namespace
