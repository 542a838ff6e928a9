#include "platform/posix/SettingsLocation.h"

#include "Scratch.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::posix::executableFolderFrom;
using platform::posix::homeFolder;
using platform::posix::settingsFilePath;

namespace {

class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override { ::chmod(dir.root().c_str(), 0755); }
    void setMode(const std::string& name, mode_t mode) const {
        ASSERT_EQ(::chmod(dir.path(name).c_str(), mode), 0) << name;
    }
    Scratch dir;
    SavedVariable home{"HOME"};
    SavedVariable config{"XDG_CONFIG_HOME"};
};

TEST_F(SettingsLocationTest, PortableFileBesideTheProgramWinsElseTheUsersConfigFolder) {
    const std::string exeDir = dir.mkdir("bin");
    setMode("bin", 0755);
    home.set(dir.path("home"));

    config.set(dir.path("xdg"));
    EXPECT_EQ(settingsFilePath(exeDir), dir.path("xdg/trelvy/trelvy.ini"));

    // A relative or empty XDG_CONFIG_HOME is invalid and falls back to ~/.config.
    for (const char* value : {"relative/config", ""}) {
        config.set(value);
        EXPECT_EQ(settingsFilePath(exeDir), dir.path("home/.config/trelvy/trelvy.ini")) << value;
    }

    dir.write("bin/trelvy.ini", "[PROFILE]\n");
    setMode("bin/trelvy.ini", 0644);
    EXPECT_EQ(settingsFilePath(exeDir), dir.path("bin/trelvy.ini"));
}

// Where HOME says nothing, the home folder is the user database's, never the root folder.
TEST_F(SettingsLocationTest, WithoutHomeTheUserDatabaseNamesTheHomeFolder) {
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string expected = std::filesystem::path(entry->pw_dir).lexically_normal().string();
    config.set(std::nullopt);
    for (const bool set : {false, true}) {
        home.set(set ? std::optional<std::string>("") : std::nullopt);
        EXPECT_EQ(homeFolder(), expected) << "set: " << set;
        EXPECT_EQ(settingsFilePath({}), expected + "/.config/trelvy/trelvy.ini");
    }
    home.set(dir.root());
    EXPECT_EQ(homeFolder(), dir.root());
    // As the toolkit gave it: cleaned of a trailing slash and doubled ones.
    home.set(dir.root() + "//sub/../");
    EXPECT_EQ(homeFolder(), dir.root());
}

// The file beside the program decides where every setting goes, so it counts only when
// nobody but the user (or root) could have put it there or changed it.
TEST_F(SettingsLocationTest, PortableFileCountsOnlyWhenNobodyElseCouldHaveWrittenIt) {
    constexpr uid_t Nobody = 65534;
    const bool root = ::geteuid() == 0;
    config.set(dir.path("xdg"));
    const std::string perUser = dir.path("xdg/trelvy/trelvy.ini");
    const struct {
        const char* why;
        mode_t fileMode;
        mode_t folderMode;
        uid_t fileOwner;   // ~0 for the user's own
        uid_t folderOwner; // ~0 for the user's own
        bool trusted;
    } cases[] = {
        {"the user's own, closed", 0644, 0755, uid_t(~0), uid_t(~0), true},
        {"owner-only", 0600, 0700, uid_t(~0), uid_t(~0), true},
        {"group may write the file", 0664, 0755, uid_t(~0), uid_t(~0), false},
        {"others may write the file", 0646, 0755, uid_t(~0), uid_t(~0), false},
        {"group may write the folder", 0644, 0775, uid_t(~0), uid_t(~0), false},
        {"others may write the folder", 0644, 0757, uid_t(~0), uid_t(~0), false},
        {"a sticky folder everybody writes", 0644, 01777, uid_t(~0), uid_t(~0), false},
        {"someone else's file", 0644, 0755, Nobody, uid_t(~0), false},
        {"in someone else's folder", 0644, 0755, uid_t(~0), Nobody, false},
    };
    for (const auto& c : cases) {
        if (!root && (c.fileOwner != uid_t(~0) || c.folderOwner != uid_t(~0)))
            continue; // giving a file away needs root
        const Scratch scratch;
        ::chmod(scratch.root().c_str(), 0755);
        const std::string bin = scratch.mkdir("bin");
        const std::string file = scratch.write("bin/trelvy.ini", "[PROFILE]\n");
        ::chmod(file.c_str(), c.fileMode);
        ::chmod(bin.c_str(), c.folderMode);
        if (c.fileOwner != uid_t(~0)) {
            ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
        }
        if (c.folderOwner != uid_t(~0)) {
            ASSERT_EQ(::chown(bin.c_str(), c.folderOwner, c.folderOwner), 0);
        }
        EXPECT_EQ(settingsFilePath(bin), c.trusted ? file : perUser) << c.why;
        ::chmod(bin.c_str(), 0755);
    }

    // A link beside the program counts only as the file it leads to, and only when the link
    // is the user's own (or root's) as well.
    const std::string bin = dir.mkdir("bin");
    setMode("bin", 0755);
    const std::string real = dir.write("real/trelvy.ini", "[PROFILE]\n");
    setMode("real", 0755);
    setMode("real/trelvy.ini", 0644);
    const std::string link = dir.path("bin/trelvy.ini");
    ASSERT_TRUE(dir.link(real, "bin/trelvy.ini"));
    EXPECT_EQ(settingsFilePath(bin), link);
    setMode("real", 0777);
    EXPECT_EQ(settingsFilePath(bin), perUser) << "the real file's folder is open to all";
    setMode("real", 0755);
    if (root) {
        ASSERT_EQ(::lchown(link.c_str(), Nobody, Nobody), 0);
        EXPECT_EQ(settingsFilePath(bin), perUser) << "someone else's link";
    }
}

// Without the executable's folder the settings are the user's own: never a trelvy.ini that
// happens to lie in the working folder.
TEST_F(SettingsLocationTest, UnknownProgramFolderMeansTheUsersFileNeverTheWorkingFolder) {
    config.set(dir.path("xdg"));
    dir.write("work/trelvy.ini", "[PROFILE]\n");
    setMode("work", 0755);
    setMode("work/trelvy.ini", 0644);
    const SavedWorkingFolder before;
    ASSERT_EQ(::chdir(dir.path("work").c_str()), 0);
    EXPECT_EQ(settingsFilePath({}), dir.path("xdg/trelvy/trelvy.ini"));
}

// Where /proc is missing, argv[0] names the program when it is a path; a bare name is looked
// up in PATH's absolute folders only.
TEST_F(SettingsLocationTest, ProgramFolderComesFromTheSystemOrArgvZeroNeverTheWorkingFolder) {
    const std::string program = dir.write("bin/trelvy", "#!/bin/sh\n");
    setMode("bin/trelvy", 0755);
    dir.write("work/trelvy", "#!/bin/sh\n");
    setMode("work/trelvy", 0755);
    const std::string plain = dir.write("bin/plain", "#!/bin/sh\n");
    setMode("bin/plain", 0644);
    ASSERT_TRUE(dir.link(program, "linked"));
    const std::string bin = dir.path("bin");
    const std::string noProc = dir.path("no/proc/self/exe");
    const SavedWorkingFolder before;
    ASSERT_EQ(::chdir(dir.path("work").c_str()), 0);
    const struct {
        const char* why;
        std::string procLink;
        std::string argv0;
        std::string path;
        std::string folder;
    } cases[] = {
        {"the kernel's link", dir.path("linked"), "whatever", "", bin},
        {"absolute argv[0]", noProc, program, "", bin},
        {"a link as argv[0], resolved", noProc, dir.path("linked"), "", bin},
        {"relative with a slash", noProc, "../bin/trelvy", "", bin},
        {"bare name through PATH", noProc, "trelvy", "/nonexistent:" + bin, bin},
        {"bare name, relative PATH entries skipped", noProc, "trelvy", ":.:work", ""},
        {"bare name not in PATH", noProc, "trelvy", "/nonexistent", ""},
        {"no argv[0]", noProc, "", bin, ""},
        {"argv[0] that names nothing", noProc, "/nonexistent/trelvy", "", ""},
        // A file that may not be run, or a folder, names no program.
        {"argv[0] not executable", noProc, plain, "", ""},
        {"argv[0] a folder", noProc, bin, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(executableFolderFrom(c.procLink, c.argv0, c.path), c.folder) << c.why;
    EXPECT_EQ(platform::posix::executableFolder(nullptr),
              std::filesystem::canonical("/proc/self/exe").parent_path())
        << "the running program's folder";
}

} // namespace
