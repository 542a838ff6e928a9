// The Qt front end's side of Wine's file rules: which characters of a path read in the ANSI
// code page stand for '\' and '~'. The rules themselves are tested in tests/platform/posix.
#include "platform/WineFiles.h"
#include "ini/AnsiCodePage.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A trelvy.ini from Windows read in a Shift_JIS locale: glibc shows the path's \ and ~ bytes as
// the yen sign and the overline, and they still name the folders in the prefix. In a codeset
// where those characters have bytes of their own they are only characters of a name.
TEST(WineFilesTest, YenSignAndOverlineOfShiftJisAreTheSeparatorAndTilde) {
    struct Restore {
        ~Restore() {
            platform::setAnsiCodesetForTesting({});
            if (prefix)
                qputenv("WINEPREFIX", *prefix);
            else
                qunsetenv("WINEPREFIX");
        }
        std::optional<QByteArray> prefix = qEnvironmentVariableIsSet("WINEPREFIX")
                                               ? std::optional(qgetenv("WINEPREFIX"))
                                               : std::nullopt;
    } restore;
    TempDir dir;
    const QString root = dir.root() + QLatin1Char('/');
    dir.write("pfx/drive_c/PROGRA~1/WWWC/wwwc.ini", "[PROXY]\n");
    ASSERT_TRUE(QDir().mkpath(root + "pfx/dosdevices"));
    ASSERT_TRUE(QFile::link("../drive_c", root + "pfx/dosdevices/c:"));
    qputenv("WINEPREFIX", (root + "pfx").toLocal8Bit());
    const QString asked = QString::fromUtf8("C:\u00a5PROGRA\u203e1\u00a5WWWC\u00a5wwwc.ini");
    platform::setAnsiCodesetForTesting("SHIFT_JIS");
    EXPECT_EQ(platform::findFileIgnoringCase(asked),
              root + "pfx/dosdevices/c:/PROGRA~1/WWWC/wwwc.ini");
    platform::setAnsiCodesetForTesting("UTF-8");
    EXPECT_EQ(platform::findFileIgnoringCase(asked), QString());
}

// Paths pass to the rules and back unchanged, a name outside ASCII included.
TEST(WineFilesTest, PathsPassThroughAsTheyAre) {
    TempDir dir;
    const QString file = dir.write(QString::fromUtf8("設定/WWWC.INI"), "[PROXY]\n");
    EXPECT_EQ(platform::findFileIgnoringCase(dir.path(QString::fromUtf8("設定/wwwc.ini"))), file);
    EXPECT_EQ(platform::chooserStartFolder(file), dir.path(QString::fromUtf8("設定")));
    EXPECT_EQ(platform::findFileIgnoringCase(QString()), QString());
}

} // namespace
