#include "platform/WineFiles.h"
#include "platform/AsciiCase.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using platform::chooserStartFolder;
using platform::findFileIgnoringCase;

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

} // namespace
