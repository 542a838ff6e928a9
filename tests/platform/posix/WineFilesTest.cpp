#include "platform/posix/WineFiles.h"
#include "platform/posix/IconvCodePages.h"

#include "Scratch.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using platform::posix::chooserStartFolder;
using platform::posix::findFileIgnoringCase;
using platform::posix::wineProgramWrites;
using platform::posix::Writes;

namespace {

// Names on disk ("name/" is a folder, "name->target" a symbolic link), the path asked for
// (relative to the scratch folder) and the file expected, or "" for none.
struct Lookup {
    const char* what;
    std::vector<std::string> onDisk;
    std::string asked;
    std::string expected;
};

TEST(WineFilesTest, FindsAFileWhoseNameDiffersOnlyInAsciiCase) {
    const Lookup cases[] = {
        {"as written", {"wwwc.ini", "WWWC.INI"}, "wwwc.ini", "wwwc.ini"},
        {"upper case on disk", {"WWWC.INI", "wwwc.txt"}, "wwwc.ini", "WWWC.INI"},
        {"mixed case asked", {"wwwc.ini"}, "WwWc.InI", "wwwc.ini"},
        {"through a link", {"real.ini", "Wwwc.Ini->real.ini"}, "wwwc.ini", "Wwwc.Ini"},
        {"in a sub-folder", {"WWWC/WWWC.INI"}, "WWWC/wwwc.ini", "WWWC/WWWC.INI"},
        {"a hidden file", {".WWWC.INI"}, ".wwwc.ini", ".WWWC.INI"},
        // Two candidates: which one WWWC would open cannot be told.
        {"two candidates", {"WWWC.INI", "Wwwc.ini"}, "wwwc.ini", ""},
        {"only a folder", {"WWWC.INI/"}, "wwwc.ini", ""},
        {"a link to nothing", {"WWWC.INI->gone"}, "wwwc.ini", ""},
        {"a longer name", {"wwwc.ini.bak"}, "wwwc.ini", ""},
        // Only A-Z fold: full-width letters are other characters to Windows' file names.
        {"full-width letters", {"ＷＷＷＣ.ini"}, "ｗｗｗｃ.ini", ""},
        // The folders on the way are taken as written.
        {"folder in other case", {"wwwc/wwwc.ini"}, "WWWC/wwwc.ini", ""},
        {"no folder", {}, "nowhere/wwwc.ini", ""},
        {"a folder asked", {"conf/"}, "conf/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        for (const std::string& entry : c.onDisk) {
            if (entry.ends_with('/')) {
                dir.mkdir(entry);
            } else if (const auto arrow = entry.find("->"); arrow != std::string::npos) {
                ASSERT_TRUE(dir.link(entry.substr(arrow + 2), entry.substr(0, arrow)));
            } else {
                dir.write(entry, "[PROXY]\n");
            }
        }
        const std::string root = dir.root() + '/';
        EXPECT_EQ(findFileIgnoringCase(root + c.asked).native(),
                  c.expected.empty() ? std::string() : root + c.expected);
    }
    EXPECT_EQ(findFileIgnoringCase({}).native(), "");
}

TEST(WineFilesTest, AsciiCaseOfBytes) {
    EXPECT_TRUE(platform::posix::equalsIgnoringAsciiCase("WWWC.EXE", "wwwc.exe"));
    EXPECT_FALSE(platform::posix::equalsIgnoringAsciiCase("wwwc.exe", "wwwc.ex"));
    // Latin-1 capitals are no ASCII letters; nor is '@' the capital of '`'.
    EXPECT_FALSE(platform::posix::equalsIgnoringAsciiCase("\xC9", "\xE9"));
    EXPECT_FALSE(platform::posix::equalsIgnoringAsciiCase("@", "`"));
}

class ChooserStartFolderTest : public ::testing::Test {
protected:
    SavedVariable home{"HOME"};
    SavedVariable prefix{"WINEPREFIX"};
};

// Folders that exist, the path already set, $WINEPREFIX (relative to the scratch folder unless
// absolute) and the folder the chooser opens in.
TEST_F(ChooserStartFolderTest, PathSetThenWinePrefixThenHome) {
    const struct {
        const char* what;
        std::vector<std::string> folders;
        std::string current;
        const char* prefix; // nullptr: unset
        std::string expected;
    } cases[] = {
        {"the path's folder", {"wwwc", "home/.wine/drive_c"}, "wwwc/wwwc.ini", nullptr, "wwwc"},
        {"the path's folder, file gone", {"wwwc"}, "wwwc/WWWC.INI", nullptr, "wwwc"},
        {"path's folder gone",
         {"home/.wine/drive_c"},
         "gone/wwwc.ini",
         nullptr,
         "home/.wine/drive_c"},
        {"WINEPREFIX", {"pfx/drive_c", "home/.wine/drive_c"}, "", "pfx", "pfx/drive_c"},
        {"WINEPREFIX without drive_c",
         {"pfx", "home/.wine/drive_c"},
         "",
         "pfx",
         "home/.wine/drive_c"},
        {"relative WINEPREFIX", {"pfx/drive_c"}, "", "./pfx", "home"},
        {"the default prefix", {"home/.wine/drive_c"}, "", nullptr, "home/.wine/drive_c"},
        {"no prefix at all", {"home"}, "", nullptr, "home"},
        {"a prefix without drive_c", {"home/.wine"}, "", "", "home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        const std::string root = dir.root() + '/';
        home.set(root + "home");
        for (const std::string& folder : c.folders)
            dir.mkdir(folder);
        const std::string given = c.prefix ? c.prefix : "";
        if (!c.prefix)
            prefix.set(std::nullopt);
        else if (given.starts_with("./") || given.empty())
            prefix.set(given);
        else
            prefix.set(root + given);
        const std::string current = c.current.empty() ? std::string() : root + c.current;
        EXPECT_EQ(chooserStartFolder(current).native(), root + c.expected);
    }
}

// A settings file brought from Windows keeps wwwc.ini's path as Windows wrote it: that path is
// the file of the user's Wine prefix that WWWC reaches by it.
using WindowsPathTest = ChooserStartFolderTest;
TEST_F(WindowsPathTest, NamesTheFileInTheUsersWinePrefix) {
    const std::string wwwc = "/dosdevices/c:/Program Files/WWWC/WWWC.INI";
    const struct {
        const char* what;
        const char* prefix; // nullptr: unset, else under the scratch folder
        std::string asked;
        std::string expected; // under the scratch folder; "" for none
    } cases[] = {
        {"as Windows wrote it", "pfx", "C:\\Program Files\\WWWC\\wwwc.ini", "pfx" + wwwc},
        {"any case, forward slashes", "pfx", "c:/PROGRAM FILES/wwwc/Wwwc.Ini", "pfx" + wwwc},
        {"the default prefix", nullptr, "C:\\Program Files\\WWWC\\wwwc.ini", "home/.wine" + wwwc},
        {"a drive the prefix lacks", "pfx", "D:\\WWWC\\wwwc.ini", ""},
        {"no file there", "pfx", "C:\\WWWC\\wwwc.ini", ""},
        {"a drive only", "pfx", "C:\\", ""},
        {"a relative path", "pfx", "WWWC\\wwwc.ini", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        const std::string root = dir.root() + '/';
        home.set(root + "home");
        for (const std::string pfx : {"pfx", "home/.wine"}) {
            dir.write(pfx + "/drive_c/Program Files/WWWC/WWWC.INI", "[PROXY]\n");
            dir.mkdir(pfx + "/dosdevices");
            ASSERT_TRUE(dir.link("../drive_c", pfx + "/dosdevices/c:"));
        }
        if (c.prefix)
            prefix.set(root + c.prefix);
        else
            prefix.set(std::nullopt);
        EXPECT_EQ(findFileIgnoringCase(c.asked).native(),
                  c.expected.empty() ? std::string() : root + c.expected);
    }
}

// A trelvy.ini from Windows read in a Shift_JIS locale: glibc shows the path's \ and ~ bytes as
// the yen sign and the overline, and they still name the folders in the prefix. Where the code
// page has bytes of their own for those characters they are only characters of a name.
TEST_F(WindowsPathTest, YenSignAndOverlineOfShiftJisAreTheSeparatorAndTilde) {
    Scratch dir;
    const std::string root = dir.root() + '/';
    dir.write("pfx/drive_c/PROGRA~1/WWWC/wwwc.ini", "[PROXY]\n");
    dir.mkdir("pfx/dosdevices");
    ASSERT_TRUE(dir.link("../drive_c", "pfx/dosdevices/c:"));
    prefix.set(root + "pfx");
    const std::string asked = "C:\u00a5PROGRA\u203e1\u00a5WWWC\u00a5wwwc.ini";
    EXPECT_EQ(findFileIgnoringCase(asked, {true, true}).native(),
              root + "pfx/dosdevices/c:/PROGRA~1/WWWC/wwwc.ini");
    EXPECT_EQ(findFileIgnoringCase(asked).native(), "");
    // Each stands only for its own character.
    EXPECT_EQ(findFileIgnoringCase(asked, {true, false}).native(), "");
    EXPECT_EQ(findFileIgnoringCase(asked, {false, true}).native(), "");
}

// A path stored in trelvy.ini is found through the lookalikes of the code page it was read in:
// Shift_JIS has the yen sign and the overline stand for '\\' and '~', UTF-8 does not.
TEST_F(WindowsPathTest, AStoredPathTakesTheLookalikesOfItsCodePage) {
    Scratch dir;
    const std::string root = dir.root() + '/';
    dir.write("pfx/drive_c/PROGRA~1/WWWC/wwwc.ini", "[PROXY]\n");
    dir.mkdir("pfx/dosdevices");
    ASSERT_TRUE(dir.link("../drive_c", "pfx/dosdevices/c:"));
    prefix.set(root + "pfx");
    const core::TextView asked = u"C:\u00a5PROGRA\u203e1\u00a5WWWC\u00a5wwwc.ini";
    EXPECT_EQ(platform::posix::findStoredFile(asked, platform::posix::codePage("SHIFT_JIS"))
                  .value_or("")
                  .native(),
              root + "pfx/dosdevices/c:/PROGRA~1/WWWC/wwwc.ini");
    EXPECT_FALSE(platform::posix::findStoredFile(asked, platform::posix::codePage("UTF-8")));
}

// A stored path names the file by its UTF-8 bytes, a name outside ASCII included; a byte that
// did not decode in the settings' code page is that byte again.
TEST(WineFilesTest, AStoredPathIsItsUtf8BytesAndUndecodedBytes) {
    Scratch dir;
    const core::CodePage utf8 = platform::posix::codePage("UTF-8");
    const std::string file = dir.write("設定/WWWC.INI", "[PROXY]\n");
    const core::Text asked(dir.root().begin(), dir.root().end());
    EXPECT_EQ(
        platform::posix::findStoredFile(asked + u"/設定/wwwc.ini", utf8).value_or("").native(),
        file);
    EXPECT_EQ(chooserStartFolder(file).native(), dir.path("設定"));
    EXPECT_FALSE(platform::posix::findStoredFile(u"", utf8));
    EXPECT_EQ(platform::posix::pathFromText(u"a\xDC81\U0001F600\xD800"
                                            u"b")
                  .native(),
              "a\x81\xF0\x9F\x98\x80\xEF\xBF\xBD"
              "b");
}

// Two Wine prefixes, a Unix folder and a /proc of Wine processes, laid down in a scratch folder:
// "@" in a command line or an environment stands for the scratch folder.
class WineProgramWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"pfx/dosdevices", "other/dosdevices", "home", "proc"})
            dir.mkdir(folder);
        target = dir.write("pfx/drive_c/Program Files/WWWC/WWWC.INI", "[PROXY]\n");
        dir.write("pfx/drive_c/Program Files/WWWC/wwwc.exe", "MZ");
        dir.write("other/drive_c/WWWC/wwwc.ini", "[PROXY]\n");
        dir.write("unix/wwwc.ini", "[PROXY]\n");
        dir.write("bare/wwwc.exe", "MZ");
        // The same file under another name and folder: a hard link.
        dir.mkdir("linked");
        ASSERT_EQ(::link(target.c_str(), dir.path("linked/Wwwc.ini").c_str()), 0);
        // Two folders whose names differ only in case: which one Wine takes cannot be told.
        dir.write("pfx/drive_c/Twins/A/wwwc.ini", "[PROXY]\n");
        dir.write("pfx/drive_c/TWINS/a/wwwc.ini", "[PROXY]\n");
        ASSERT_TRUE(dir.link("../drive_c", "pfx/dosdevices/c:"));
        ASSERT_TRUE(dir.link("/", "pfx/dosdevices/z:"));
        ASSERT_TRUE(dir.link("../drive_c", "other/dosdevices/c:"));
        ASSERT_TRUE(dir.link("../pfx", "home/.wine"));
    }

    std::string expand(std::string text) const {
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at))
            text.replace(at, 1, dir.root());
        return text;
    }

    // Lays down process pid with its command line's first word and its environment.
    void process(int pid, const std::string& program,
                 const std::vector<std::string>& environment) const {
        std::string cmdline = expand(program);
        cmdline += std::string("\0--ini\0\0\0\0", 11);
        std::string environ;
        for (const std::string& entry : environment)
            environ += expand(entry) + '\0';
        dir.write("proc/" + std::to_string(pid) + "/cmdline", cmdline);
        dir.write("proc/" + std::to_string(pid) + "/environ", environ);
    }

    Writes writes(int pid) const {
        return wineProgramWrites(pid, "wwwc.exe", "wwwc.ini", target, dir.path("proc"));
    }

    Scratch dir;
    std::string target;
};

TEST_F(WineProgramWritesTest, TellsTheFileOfTheProgramFolderInItsPrefix) {
    const std::vector<std::string> pfx = {"HOME=@/home", "WINEPREFIX=@/pfx"};
    const std::vector<std::string> other = {"HOME=@/home", "WINEPREFIX=@/other/"};
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> environment;
        Writes expected;
    } cases[] = {
        {"Windows path", R"(C:\Program Files\WWWC\wwwc.exe)", pfx, Writes::Yes},
        {"other case and slashes", "c:/PROGRAM FILES/wwwc/WWWC.EXE", pfx, Writes::Yes},
        {"dots on the way", R"(C:\Program Files\.\Gone\..\WWWC\wwwc.exe)", pfx, Writes::Yes},
        {"Win32 name space", R"(\\?\C:\Program Files\WWWC\wwwc.exe)", pfx, Writes::Yes},
        {"without .exe", R"(C:\Program Files\WWWC\WWWC)", pfx, Writes::Yes},
        {"drive Z:", R"(Z:@\pfx\drive_c\Program Files\WWWC\wwwc.exe)", pfx, Writes::Yes},
        {"Unix path", "@/pfx/drive_c/Program Files/WWWC/wwwc.exe", pfx, Writes::Yes},
        {"the default prefix", R"(C:\Program Files\WWWC\wwwc.exe)", {"HOME=@/home"}, Writes::Yes},
        {"the same file by a link", "@/linked/wwwc.exe", other, Writes::Yes},
        {"another prefix", R"(C:\WWWC\wwwc.exe)", other, Writes::No},
        {"another folder", "@/unix/wwwc.exe", pfx, Writes::No},
        {"a folder without the file", "@/bare/wwwc.exe", pfx, Writes::No},
        {"a file of the same name elsewhere", R"(C:\Twins\A\wwwc.exe)", pfx, Writes::No},
        // Where the program's file cannot be told, it counts.
        {"folder not in that prefix", R"(C:\Program Files\WWWC\wwwc.exe)", other, Writes::Unknown},
        {"relative path", "wwwc.exe", pfx, Writes::Unknown},
        {"drive-relative path", R"(C:wwwc.exe)", pfx, Writes::Unknown},
        {"network path", R"(\\server\share\wwwc.exe)", pfx, Writes::Unknown},
        {"drive the prefix lacks", R"(D:\WWWC\wwwc.exe)", pfx, Writes::Unknown},
        {"folders that differ in case", R"(C:\twins\a\wwwc.exe)", pfx, Writes::Unknown},
        {"relative prefix",
         R"(C:\Program Files\WWWC\wwwc.exe)",
         {"WINEPREFIX=pfx"},
         Writes::Unknown},
        {"no prefix and no home", R"(C:\Program Files\WWWC\wwwc.exe)", {}, Writes::Unknown},
        {"another program", "/usr/bin/bash", pfx, Writes::Unknown},
        {"a program whose name ends in ours", R"(C:\Program Files\WWWC\xwwwc.exe)", pfx,
         Writes::Unknown},
        {"no command line", "", pfx, Writes::Unknown},
    };
    int pid = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        process(++pid, c.program, c.environment);
        EXPECT_EQ(writes(pid), c.expected);
    }
}

TEST_F(WineProgramWritesTest, AProcessThatCannotBeFollowedCounts) {
    const std::string program = R"(C:\Program Files\WWWC\wwwc.exe)";
    process(1, program, {"WINEPREFIX=@/pfx"});
    ASSERT_EQ(writes(1), Writes::Yes);
    EXPECT_EQ(writes(2), Writes::Unknown) << "no such process";
    EXPECT_EQ(writes(0), Writes::Unknown) << "no pid";
    EXPECT_EQ(wineProgramWrites(1, "wwwc.exe", "wwwc.ini", dir.path("gone.ini"), dir.path("proc")),
              Writes::Unknown)
        << "no target";
    // An environment that cannot be read (a folder here: /proc refuses other users' alike).
    dir.mkdir("proc/3/environ");
    dir.write("proc/3/cmdline", program);
    EXPECT_EQ(writes(3), Writes::Unknown);
}

} // namespace
