// The icon's autostart entry: written, told as ours, and removed only when ours, with links
// followed only where they are the user's own.
#include "platform/posix/Autostart.h"

#include "Scratch.h"
#include "core/Clock.h"
#include "core/Tray.h"
#include "platform/posix/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::posix::autostartEntryPresent;
using platform::posix::setAutostartEntry;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(AutostartTest, ThePathFollowsXdgConfigHomeElseTheHomeFolder) {
    SavedVariable config("XDG_CONFIG_HOME");
    SavedVariable home("HOME");
    home.set("/home/taro");
    const struct {
        const char* what;
        std::optional<std::string> config;
        std::string expected;
    } cases[] = {
        {"set", std::string("/cfg"), "/cfg/autostart/trelvy.desktop"},
        {"unset", std::nullopt, "/home/taro/.config/autostart/trelvy.desktop"},
        {"relative, which the rule ignores", std::string("cfg"),
         "/home/taro/.config/autostart/trelvy.desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        config.set(c.config);
        EXPECT_EQ(platform::posix::autostartFilePath().native(), c.expected);
    }
}

TEST(AutostartTest, AUsersOwnLinkIsKeptAndOnlyOurEntryIsRemoved) {
    Scratch scratch;
    platform::posix::PosixFileSystem files;
    core::SteadyClock clock;
    const std::string entry = scratch.path("autostart/trelvy.desktop");

    // The user keeps the entry in a folder of dotfiles, linked in.
    const std::string kept = scratch.write("dotfiles/trelvy.desktop", "");
    scratch.mkdir("autostart");
    ASSERT_TRUE(scratch.link(kept, "autostart/trelvy.desktop"));
    EXPECT_FALSE(autostartEntryPresent(files, entry));
    ASSERT_FALSE(setAutostartEntry(files, clock, entry, true));
    EXPECT_TRUE(isLink(entry)) << "written through the user's own link";
    EXPECT_EQ(contentOf(kept), core::trayAutostartDesktopEntry());
    EXPECT_TRUE(autostartEntryPresent(files, entry));
    ASSERT_FALSE(setAutostartEntry(files, clock, entry, false));
    EXPECT_FALSE(isLink(entry)) << "the link is what autostarts";
    EXPECT_EQ(contentOf(kept), core::trayAutostartDesktopEntry()) << "the user's file stays";

    // An entry of the user's own making is never removed.
    const std::string own = "[Desktop Entry]\nExec=trelvy --tray --lang=en\n";
    scratch.write("autostart/trelvy.desktop", own);
    EXPECT_FALSE(autostartEntryPresent(files, entry));
    ASSERT_FALSE(setAutostartEntry(files, clock, entry, false));
    EXPECT_EQ(contentOf(entry), own);
}

TEST(AutostartTest, AnotherUsersLinkIsNeitherFollowedNorTrusted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    Scratch scratch;
    platform::posix::PosixFileSystem files;
    core::SteadyClock clock;
    const std::string target = scratch.write("victim", core::trayAutostartDesktopEntry());
    scratch.mkdir("autostart");
    ASSERT_TRUE(scratch.link(target, "autostart/trelvy.desktop"));
    const std::string entry = scratch.path("autostart/trelvy.desktop");
    ASSERT_EQ(::lchown(entry.c_str(), 65534, 65534), 0);

    EXPECT_FALSE(autostartEntryPresent(files, entry));
    EXPECT_TRUE(setAutostartEntry(files, clock, entry, true)) << "refused, with the reason";
    EXPECT_TRUE(setAutostartEntry(files, clock, entry, false));
    EXPECT_EQ(contentOf(target), core::trayAutostartDesktopEntry());
    EXPECT_TRUE(isLink(entry));
}

} // namespace
