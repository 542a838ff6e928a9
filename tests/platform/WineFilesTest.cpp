#include "platform/WineFiles.h"
#include "ini/AnsiCodePage.h"
#include "platform/AsciiCase.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using platform::chooserStartFolder;
using platform::findFileIgnoringCase;
using platform::wineProgramWrites;
using platform::Writes;

namespace {

// Names on disk ("name/" is a folder, "name->target" a symbolic link), the path asked for
// (relative to the scratch folder) and the file expected, or "" for none.
struct Lookup {
    const char* what;
    QStringList onDisk;
    QString asked;
    QString expected;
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
        TempDir dir;
        for (const QString& entry : c.onDisk) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(dir.path(entry));
            } else if (const qsizetype arrow = entry.indexOf(QStringLiteral("->")); arrow > 0) {
                ASSERT_TRUE(QFile::link(entry.mid(arrow + 2), dir.path(entry.left(arrow))));
            } else {
                dir.write(entry, "[PROXY]\n");
            }
        }
        const QString root = dir.root() + QLatin1Char('/');
        EXPECT_EQ(findFileIgnoringCase(root + c.asked),
                  c.expected.isEmpty() ? QString() : root + c.expected);
    }
    EXPECT_EQ(findFileIgnoringCase(QString()), QString());
}

TEST(WineFilesTest, AsciiCaseOfBytes) {
    EXPECT_TRUE(platform::equalsIgnoringAsciiCase(QByteArrayView("WWWC.EXE"), "wwwc.exe"));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase(QByteArrayView("wwwc.exe"), "wwwc.ex"));
    // Latin-1 capitals are no ASCII letters; nor is '@' the capital of '`'.
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase(QByteArrayView("\xC9"), "\xE9"));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase(QByteArrayView("@"), "`"));
}

class ChooserStartFolderTest : public ::testing::Test {
protected:
    void TearDown() override {
        restore("HOME", m_home);
        restore("WINEPREFIX", m_prefix);
    }
    static void restore(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    static std::optional<QByteArray> saved(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    std::optional<QByteArray> m_home = saved("HOME");
    std::optional<QByteArray> m_prefix = saved("WINEPREFIX");
};

// Folders that exist, the path already set, $WINEPREFIX (relative to the scratch folder unless
// absolute) and the folder the chooser opens in.
TEST_F(ChooserStartFolderTest, PathSetThenWinePrefixThenHome) {
    const struct {
        const char* what;
        QStringList folders;
        QString current;
        const char* prefix; // nullptr: unset
        QString expected;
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
        TempDir dir;
        const QString root = dir.root() + QLatin1Char('/');
        qputenv("HOME", (root + "home").toLocal8Bit());
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(root + folder));
        if (!c.prefix)
            qunsetenv("WINEPREFIX");
        else if (QByteArray(c.prefix).startsWith("./") || !*c.prefix)
            qputenv("WINEPREFIX", c.prefix);
        else
            qputenv("WINEPREFIX", (root + c.prefix).toLocal8Bit());
        const QString current = c.current.isEmpty() ? QString() : root + c.current;
        EXPECT_EQ(QDir::cleanPath(chooserStartFolder(current)), QDir::cleanPath(root + c.expected));
    }
}

// A settings file brought from Windows keeps wwwc.ini's path as Windows wrote it: that path is
// the file of the user's Wine prefix that WWWC reaches by it.
using WindowsPathTest = ChooserStartFolderTest;
TEST_F(WindowsPathTest, NamesTheFileInTheUsersWinePrefix) {
    const QString wwwc = QStringLiteral("/dosdevices/c:/Program Files/WWWC/WWWC.INI");
    const struct {
        const char* what;
        const char* prefix; // nullptr: unset, else under the scratch folder
        QString asked;
        QString expected; // under the scratch folder; "" for none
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
        TempDir dir;
        const QString root = dir.root() + QLatin1Char('/');
        qputenv("HOME", (root + "home").toLocal8Bit());
        for (const char* prefix : {"pfx", "home/.wine"}) {
            dir.write(QString::fromLatin1(prefix) + "/drive_c/Program Files/WWWC/WWWC.INI",
                      "[PROXY]\n");
            ASSERT_TRUE(QDir().mkpath(root + prefix + "/dosdevices"));
            ASSERT_TRUE(QFile::link("../drive_c", root + prefix + "/dosdevices/c:"));
        }
        if (c.prefix)
            qputenv("WINEPREFIX", (root + c.prefix).toLocal8Bit());
        else
            qunsetenv("WINEPREFIX");
        EXPECT_EQ(findFileIgnoringCase(c.asked),
                  c.expected.isEmpty() ? QString() : root + c.expected);
    }
}

// A trelvy.ini from Windows read in a Shift_JIS locale: glibc shows the path's \\ and ~ bytes as
// the yen sign and the overline, and they still name the folders in the prefix. In a codeset
// where those characters have bytes of their own they are only characters of a name.
TEST_F(WindowsPathTest, YenSignAndOverlineOfShiftJisAreTheSeparatorAndTilde) {
    struct Restore {
        ~Restore() { platform::setAnsiCodesetForTesting({}); }
    } restore;
    TempDir dir;
    const QString root = dir.root() + QLatin1Char('/');
    dir.write("pfx/drive_c/PROGRA~1/WWWC/wwwc.ini", "[PROXY]\n");
    ASSERT_TRUE(QDir().mkpath(root + "pfx/dosdevices"));
    ASSERT_TRUE(QFile::link("../drive_c", root + "pfx/dosdevices/c:"));
    qputenv("WINEPREFIX", (root + "pfx").toLocal8Bit());
    const QString asked = QString::fromUtf8("C:\u00a5PROGRA\u203e1\u00a5WWWC\u00a5wwwc.ini");
    platform::setAnsiCodesetForTesting("SHIFT_JIS");
    EXPECT_EQ(findFileIgnoringCase(asked), root + "pfx/dosdevices/c:/PROGRA~1/WWWC/wwwc.ini");
    platform::setAnsiCodesetForTesting("UTF-8");
    EXPECT_EQ(findFileIgnoringCase(asked), QString());
}

// Two Wine prefixes, a Unix folder and a /proc of Wine processes, laid down in a scratch folder:
// "@" in a command line or an environment stands for the scratch folder.
class WineProgramWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"pfx/dosdevices", "other/dosdevices", "home", "proc"})
            ASSERT_TRUE(QDir().mkpath(dir.path(folder)));
        target = dir.write("pfx/drive_c/Program Files/WWWC/WWWC.INI", "[PROXY]\n");
        dir.write("pfx/drive_c/Program Files/WWWC/wwwc.exe", "MZ");
        dir.write("other/drive_c/WWWC/wwwc.ini", "[PROXY]\n");
        dir.write("unix/wwwc.ini", "[PROXY]\n");
        dir.write("bare/wwwc.exe", "MZ");
        // The same file under another name and folder: a hard link.
        QDir().mkpath(dir.path("linked"));
        ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                         QFile::encodeName(dir.path("linked/Wwwc.ini")).constData()),
                  0);
        // Two folders whose names differ only in case: which one Wine takes cannot be told.
        dir.write("pfx/drive_c/Twins/A/wwwc.ini", "[PROXY]\n");
        dir.write("pfx/drive_c/TWINS/a/wwwc.ini", "[PROXY]\n");
        ASSERT_TRUE(QFile::link("../drive_c", dir.path("pfx/dosdevices/c:")));
        ASSERT_TRUE(QFile::link("/", dir.path("pfx/dosdevices/z:")));
        ASSERT_TRUE(QFile::link("../drive_c", dir.path("other/dosdevices/c:")));
        ASSERT_TRUE(QFile::link("../pfx", dir.path("home/.wine")));
    }

    // Lays down process pid with its command line's first word and its environment.
    void process(int pid, const QString& program, const QStringList& environment) const {
        const QString root = dir.root();
        const auto expand = [&](QString text) { return text.replace(QLatin1Char('@'), root); };
        QByteArray cmdline = QFile::encodeName(expand(program));
        cmdline += QByteArray("\0--ini\0\0\0\0", 11);
        QByteArray environ;
        for (const QString& entry : environment)
            environ += QFile::encodeName(expand(entry)) + '\0';
        dir.write(QStringLiteral("proc/%1/cmdline").arg(pid), cmdline);
        dir.write(QStringLiteral("proc/%1/environ").arg(pid), environ);
    }

    Writes writes(int pid) const {
        return wineProgramWrites(pid, "wwwc.exe", "wwwc.ini", target, dir.path("proc"));
    }

    TempDir dir;
    QString target;
};

TEST_F(WineProgramWritesTest, TellsTheFileOfTheProgramFolderInItsPrefix) {
    const QStringList pfx = {"HOME=@/home", "WINEPREFIX=@/pfx"};
    const QStringList other = {"HOME=@/home", "WINEPREFIX=@/other/"};
    const struct {
        const char* what;
        QString program;
        QStringList environment;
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
    const QString program = R"(C:\Program Files\WWWC\wwwc.exe)";
    process(1, program, {"WINEPREFIX=@/pfx"});
    ASSERT_EQ(writes(1), Writes::Yes);
    EXPECT_EQ(writes(2), Writes::Unknown) << "no such process";
    EXPECT_EQ(writes(0), Writes::Unknown) << "no pid";
    EXPECT_EQ(wineProgramWrites(1, "wwwc.exe", "wwwc.ini", dir.path("gone.ini"), dir.path("proc")),
              Writes::Unknown)
        << "no target";
    // An environment that cannot be read (a folder here: /proc refuses other users' alike).
    QDir().mkpath(dir.path("proc/3/environ"));
    dir.write("proc/3/cmdline", QFile::encodeName(program));
    EXPECT_EQ(writes(3), Writes::Unknown);
}

} // namespace
