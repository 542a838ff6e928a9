#include "app/ShellOptions.h"
#include "platform/AnsiCodePage.h"
#include "platform/IniFile.h"
#include "storage/clsIniFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "Version.h"

namespace {

using shellOptions::Option;

class ShellOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ownIni.IniFileName(dir.path(QStringLiteral("trelvy.ini"))); }
    void TearDown() override { platform::setAnsiCodesetForTesting({}); }

    void lay(const QByteArray& trelvy) {
        dir.write(QStringLiteral("trelvy.ini"), trelvy);
        platform::iniClearCache();
    }

    TempDir dir;
    clsIniFiles ownIni;
};

TEST(ShellOptionsParse, OnlyTheWholeCommandLineIsAnOption) {
    const struct {
        const char* line;
        std::optional<Option> option;
    } cases[] = {
        {"--help", Option::Help},
        {"-h", Option::Help},
        {"--version", Option::Version},
        {"--list", Option::List},
        // Everything else keeps the switch's grammar.
        {"", std::nullopt},
        {"/p --help", std::nullopt},
        {"--help /s", std::nullopt},
        {"--list --help", std::nullopt},
        {" --help", std::nullopt},
        {"--help ", std::nullopt},
        {"--HELP", std::nullopt},
        {"-help", std::nullopt},
        {"--versions", std::nullopt},
        {"/s", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shellOptions::parse(QString::fromUtf8(c.line)), c.option) << c.line;
}

TEST_F(ShellOptionsTest, ListsTheNamesAsTheMainWindowDoes) {
    const struct {
        const char* why;
        QByteArray trelvy;
        QByteArray out;
    } cases[] = {
        {"no settings file", "", ""},
        {"no profiles", "[PROFILE]\nPROFILE.COUNT=-1\nPROFILE.0=Stale\n", ""},
        {"list order, a missing name as an empty line, blanks kept inside a name",
         "[PROFILE]\nPROFILE.COUNT=3\nPROFILE.2=Home lab\nPROFILE.0=Office\nPROFILE.3=\"  x \"\n",
         "Office\n\nHome lab\n  x \n"},
        {"a damaged count means no profiles", "[PROFILE]\nPROFILE.COUNT=two\nPROFILE.0=A\n", ""},
    };
    for (const auto& c : cases) {
        lay(c.trelvy);
        const auto outcome = shellOptions::answer(Option::List, ownIni);
        EXPECT_EQ(outcome.status, 0) << c.why;
        EXPECT_EQ(outcome.out, c.out) << c.why;
        EXPECT_TRUE(outcome.error.isEmpty()) << c.why;
    }
}

TEST_F(ShellOptionsTest, ListSpeaksTheLocalesCodeset) {
    // 東京 and 大阪 in EUC-JP: the names leave as the file holds them.
    platform::setAnsiCodesetForTesting("EUC-JP");
    lay("[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=\xC5\xEC\xB5\xFE\nPROFILE.1=\xC2\xE7\xBA\xE5 2\n");
    EXPECT_EQ(shellOptions::answer(Option::List, ownIni).out,
              "\xC5\xEC\xB5\xFE\n\xC2\xE7\xBA\xE5 2\n");
    const QByteArray usage = shellOptions::answer(Option::Help, ownIni).out;
    EXPECT_TRUE(usage.startsWith(platform::toAnsi(QStringLiteral("使い方: trelvy"))));
    EXPECT_FALSE(usage.contains('?')) << "every character of the usage exists in EUC-JP";
}

TEST_F(ShellOptionsTest, HelpAndVersion) {
    const auto help = shellOptions::answer(Option::Help, ownIni);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"/p ", "/s", "--list", "--help, -h", "--version"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const auto version = shellOptions::answer(Option::Version, ownIni);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "trelvy " + QByteArray(version::Full) + "\n");
    EXPECT_EQ(version.out, "trelvy 1.0.0.0\n");
}

} // namespace
