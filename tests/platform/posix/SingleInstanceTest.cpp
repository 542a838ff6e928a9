// One notification-area icon per user: the lock it holds for its life, and where that lock
// lives.
#include "platform/posix/SingleInstance.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::posix::SingleInstance;
using Result = SingleInstance::Result;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(SingleInstanceTest, OneHolderAtATimeAndTheLockGoesWithItsHolder) {
    Scratch scratch;
    const std::string folder = scratch.mkdir("run");
    ::chmod(folder.c_str(), 0700);
    {
        SingleInstance first;
        ASSERT_EQ(first.take(folder, "tray.lock"), Result::Taken);
        EXPECT_EQ(modeOf(folder + "/tray.lock") & 07777, 0600u);
        SingleInstance second;
        EXPECT_EQ(second.take(folder, "tray.lock"), Result::Held);
    }
    // A holder that ended, however it ended, leaves a file that the next one takes.
    SingleInstance next;
    EXPECT_EQ(next.take(folder, "tray.lock"), Result::Taken);
}

TEST(SingleInstanceTest, NothingButTheUsersOwnFileInAClosedFolderIsALock) {
    const struct {
        const char* what;
        mode_t folderMode;
        // Lays down what lies at the name beforehand, in the folder.
        bool (*plant)(const Scratch&, const std::string& folder);
    } cases[] = {
        {"a folder others may write", 0777, nullptr},
        {"a sticky folder everybody writes", 01777, nullptr},
        {"a link at the name", 0700,
         [](const Scratch& scratch, const std::string& folder) {
             return ::symlink(scratch.path("elsewhere").c_str(), (folder + "/tray.lock").c_str()) ==
                    0;
         }},
        {"a FIFO at the name", 0700,
         [](const Scratch&, const std::string& folder) {
             return ::mkfifo((folder + "/tray.lock").c_str(), 0600) == 0;
         }},
        {"a folder at the name", 0700,
         [](const Scratch&, const std::string& folder) {
             return ::mkdir((folder + "/tray.lock").c_str(), 0700) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        const std::string folder = scratch.mkdir("run");
        ::chmod(folder.c_str(), c.folderMode);
        ASSERT_TRUE(!c.plant || c.plant(scratch, folder));
        SingleInstance instance;
        EXPECT_EQ(instance.take(folder, "tray.lock"), Result::Failed);
        EXPECT_EQ(modeOf(scratch.path("elsewhere")), 0u) << "no link followed";
    }
    if (::geteuid() == 0) {
        // Another user's file, put there by root's leave: never taken for ours.
        Scratch scratch;
        const std::string folder = scratch.mkdir("run");
        const std::string file = scratch.write("run/tray.lock", "");
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        SingleInstance instance;
        EXPECT_EQ(instance.take(folder, "tray.lock"), Result::Failed);
    }
}

TEST(SingleInstanceTest, TheLockLivesInTheUsersRuntimeFolderElseBesideTheSettings) {
    Scratch scratch;
    const std::string settings = scratch.path("config/trelvy/trelvy.ini");
    const std::string own = scratch.mkdir("own");
    ::chmod(own.c_str(), 0700);
    const std::string open = scratch.mkdir("open");
    ::chmod(open.c_str(), 01777);
    const struct {
        const char* what;
        std::optional<std::string> runtime;
        std::string expected;
    } cases[] = {
        {"the user's own runtime folder", own, own},
        {"a runtime folder everybody writes", open, scratch.path("config/trelvy")},
        {"a relative one", std::string("own"), scratch.path("config/trelvy")},
        {"none", std::nullopt, scratch.path("config/trelvy")},
    };
    SavedVariable runtime("XDG_RUNTIME_DIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.set(c.runtime);
        EXPECT_EQ(platform::posix::userLockFolder(settings), c.expected);
    }
    EXPECT_EQ(modeOf(scratch.path("config/trelvy")) & 07777, 0700u) << "made for the user only";
}

} // namespace
