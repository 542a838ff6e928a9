#include "platform/win32/Win32FileSystem.h"
#include "core/support/InstantClock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace {

using core::Bytes;
using core::FileRead;
using core::Path;
using Lock = core::FileSystem::Lock;

constexpr std::uint64_t MaxSize = 1 << 20;

// A scratch folder for one test, gone with everything in it when the test ends.
class Win32FileSystemTest : public ::testing::Test {
protected:
    Win32FileSystemTest() {
        std::random_device random;
        m_root =
            std::filesystem::temp_directory_path() / ("trelvy-test-" + std::to_string(random()));
        std::filesystem::create_directories(m_root);
    }
    ~Win32FileSystemTest() override {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(m_root, ignored);
    }

    Path path(const std::wstring& name) const { return m_root / name; }
    void put(const Path& file, const Bytes& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    Bytes bytesOf(const Path& file) {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::wstring> names(const Path& folder) {
        std::set<std::wstring> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().wstring());
        return found;
    }
    Lock lock(const Path& target, bool create = false) {
        return files.lock(target, create, MaxSize, clock, clock.now() + std::chrono::seconds(8));
    }

    Path m_root;
    platform::win32::Win32FileSystem files;
    InstantClock clock;
};

TEST_F(Win32FileSystemTest, ReadsRegularFilesOnly) {
    const Path file = path(L"\u8A2D\u5B9A.ini");
    put(file, "[A]\r\nk=1\r\n");
    const FileRead read = files.read(file, MaxSize, true);
    EXPECT_EQ(read.status, FileRead::Status::Ok);
    EXPECT_EQ(read.bytes, "[A]\r\nk=1\r\n");
    EXPECT_TRUE(read.settled);
    EXPECT_EQ(files.stamp(file), read.stamp);
    EXPECT_EQ(read.stamp.size, 10);

    EXPECT_EQ(files.read(path(L"none.ini"), MaxSize, true).status, FileRead::Status::Missing);
    EXPECT_EQ(files.read(path(L"no\\none.ini"), MaxSize, true).status, FileRead::Status::Missing);
    EXPECT_EQ(files.read(m_root, MaxSize, true).status, FileRead::Status::Failed);
    EXPECT_EQ(files.read(file, 9, true).status, FileRead::Status::Failed) << "larger than allowed";
    EXPECT_EQ(files.stamp(m_root), std::nullopt);
    EXPECT_EQ(files.stamp(path(L"none.ini")), std::nullopt);

    // Another version of the file has another stamp.
    put(file, "[A]\r\nk=22\r\n");
    EXPECT_NE(files.stamp(file), read.stamp);
}

TEST_F(Win32FileSystemTest, ReadOnlyFilesAndFoldersMayNotBeWritten) {
    const Path file = path(L"a.ini");
    put(file, "x");
    EXPECT_TRUE(files.mayWrite(file));
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(files.mayWrite(file));
    EXPECT_FALSE(files.mayWrite(m_root));
    EXPECT_FALSE(files.mayWrite(path(L"none.ini")));

    // Even asked to, the system does not replace a read-only file; nothing is left behind.
    Lock held = lock(file);
    ASSERT_EQ(held.status, Lock::Status::Locked) << held.error.message();
    EXPECT_FALSE(held.file->inPlace());
    EXPECT_TRUE(held.file->replace("y"));
    held.file.reset();
    EXPECT_EQ(bytesOf(file), "x");
    EXPECT_EQ(names(m_root), std::set<std::wstring>{L"a.ini"});
}

// A write replaces the file through a temporary file beside it, and leaves nothing else behind:
// no temporary file and no lock file.
TEST_F(Win32FileSystemTest, ReplacesTheFileAndLeavesNothingBehind) {
    const Path file = path(L"a.ini");
    put(file, "old");
    {
        Lock held = lock(file);
        ASSERT_EQ(held.status, Lock::Status::Locked) << held.error.message();
        EXPECT_EQ(held.file->content().bytes, "old");
        EXPECT_FALSE(held.file->inPlace());
        EXPECT_TRUE(std::filesystem::exists(path(L"a.ini.lock")));
        EXPECT_FALSE(held.file->replace("new bytes"));
        EXPECT_EQ(bytesOf(file), "new bytes");
    }
    EXPECT_EQ(names(m_root), std::set<std::wstring>{L"a.ini"});

    // A file in a folder that is not there yet: made when asked for, else nothing there.
    const Path deep = path(L"x\\y\\b.ini");
    EXPECT_EQ(lock(deep).status, Lock::Status::NothingThere);
    Lock made = lock(deep, true);
    ASSERT_EQ(made.status, Lock::Status::Locked) << made.error.message();
    EXPECT_EQ(made.file->content().status, FileRead::Status::Missing);
    EXPECT_FALSE(made.file->replace("[B]\r\n"));
    made.file.reset();
    EXPECT_EQ(bytesOf(deep), "[B]\r\n");
    EXPECT_EQ(names(deep.parent_path()), std::set<std::wstring>{L"b.ini"});
}

// A second writer waits for the first one's lock until the deadline, on the engine's clock
// (which does not really wait here), and gets it once the first lets go.
TEST_F(Win32FileSystemTest, AWriterWaitsForAnothersLockUntilTheDeadline) {
    const Path file = path(L"a.ini");
    put(file, "1");
    Lock first = lock(file);
    ASSERT_EQ(first.status, Lock::Status::Locked);

    platform::win32::Win32FileSystem otherWriter;
    const auto start = clock.now();
    const Lock second =
        otherWriter.lock(file, false, MaxSize, clock, start + std::chrono::seconds(8));
    EXPECT_EQ(second.status, Lock::Status::Failed);
    EXPECT_EQ(second.error, std::make_error_code(std::errc::device_or_resource_busy));
    EXPECT_GE(clock.now() - start, std::chrono::seconds(8));
    EXPECT_LT(clock.now() - start, std::chrono::seconds(9));

    first.file.reset();
    Lock third = otherWriter.lock(file, false, MaxSize, clock, clock.now());
    EXPECT_EQ(third.status, Lock::Status::Locked) << third.error.message();
}

// A file with another hard link is rewritten where it is, so that both names keep showing the
// same file; only the bytes from the offset on are written.
TEST_F(Win32FileSystemTest, AFileWithOtherLinksIsWrittenInPlace) {
    const Path file = path(L"a.ini");
    const Path link = path(L"link.ini");
    put(file, "[A]\r\nk=1\r\nlong tail\r\n");
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr));
    const struct {
        Bytes bytes;
        std::size_t from;
    } writes[] = {
        {"[A]\r\nk=2\r\n", 7},                 // shorter
        {"[A]\r\nk=2\r\nj=3\r\nmore\r\n", 10}, // longer
    };
    for (const auto& w : writes) {
        Lock held = lock(file);
        ASSERT_EQ(held.status, Lock::Status::Locked) << held.error.message();
        EXPECT_TRUE(held.file->inPlace());
        EXPECT_FALSE(held.file->writeInPlace(w.bytes, w.from));
        held.file.reset();
        EXPECT_EQ(bytesOf(file), w.bytes);
        EXPECT_EQ(bytesOf(link), w.bytes);
    }
    EXPECT_EQ(names(m_root), (std::set<std::wstring>{L"a.ini", L"link.ini"}));
}

// Every writer holds the file itself from before it reads until its write is done, the one
// that replaces it as the one that rewrites it in place: nobody else writes it meanwhile, and
// another writer's hold (its far byte locked) is refused.
TEST_F(Win32FileSystemTest, EveryWriterHoldsTheFileItselfUntilItsWriteIsDone) {
    const struct {
        const char* name;
        bool hardLinked;
    } cases[] = {{"replaced", false}, {"written in place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Path file = path(L"a.ini");
        const Path link = path(L"link.ini");
        DeleteFileW(link.c_str());
        put(file, "[A]\r\nk=1\r\n");
        if (c.hardLinked) {
            ASSERT_TRUE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr));
        }
        const auto otherHold = [&] {
            const HANDLE other = CreateFileW(
                file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (other == INVALID_HANDLE_VALUE)
                return false;
            OVERLAPPED farByte{};
            farByte.OffsetHigh = 0x7FFFFFFF;
            const bool held = LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                                         0, 1, 0, &farByte);
            CloseHandle(other);
            return held;
        };
        const auto otherWrite = [&] {
            const HANDLE other = CreateFileW(
                file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (other == INVALID_HANDLE_VALUE)
                return false;
            CloseHandle(other);
            return true;
        };
        {
            Lock held = lock(file);
            ASSERT_EQ(held.status, Lock::Status::Locked) << held.error.message();
            EXPECT_EQ(held.file->inPlace(), c.hardLinked);
            EXPECT_FALSE(otherHold());
            EXPECT_FALSE(otherWrite());
            const Bytes bytes = "[A]\r\nk=2\r\n";
            EXPECT_FALSE(c.hardLinked ? held.file->writeInPlace(bytes, 7)
                                      : held.file->replace(bytes));
        }
        EXPECT_TRUE(otherHold());
        EXPECT_TRUE(otherWrite());
        EXPECT_EQ(bytesOf(file), "[A]\r\nk=2\r\n");
    }
}

// A writer that meets the file held by another writer without the lock file (one opened so
// that nobody else writes it) waits for it until the deadline, and gets it once let go.
TEST_F(Win32FileSystemTest, AWriterWaitsForTheFileItselfUntilTheDeadline) {
    const Path file = path(L"a.ini");
    put(file, "1");
    HANDLE other = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const auto start = clock.now();
    const Lock waited = lock(file);
    EXPECT_EQ(waited.status, Lock::Status::Failed);
    EXPECT_EQ(waited.error, std::make_error_code(std::errc::device_or_resource_busy));
    EXPECT_GE(clock.now() - start, std::chrono::seconds(8));
    CloseHandle(other);
    EXPECT_EQ(names(m_root), std::set<std::wstring>{L"a.ini"});
    Lock taken = lock(file);
    EXPECT_EQ(taken.status, Lock::Status::Locked) << taken.error.message();
}

// A folder at the lock file's name is nobody's lock: it blocks nothing, and stays.
TEST_F(Win32FileSystemTest, AFolderAtTheLockNameBlocksNothing) {
    const Path file = path(L"a.ini");
    put(file, "old");
    ASSERT_TRUE(CreateDirectoryW(path(L"a.ini.lock").c_str(), nullptr));
    {
        Lock held = lock(file);
        ASSERT_EQ(held.status, Lock::Status::Locked) << held.error.message();
        EXPECT_FALSE(held.file->replace("new"));
    }
    EXPECT_EQ(bytesOf(file), "new");
    EXPECT_EQ(names(m_root), (std::set<std::wstring>{L"a.ini", L"a.ini.lock"}));
}

} // namespace
