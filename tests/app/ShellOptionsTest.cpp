#include "app/ShellOptions.h"
#include "MainWindowFixture.h"
#include "ini/AnsiCodePage.h"
#include "ini/IniFile.h"
#include "resources/StringTable.h"
#include "storage/clsIniFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        {"--current", Option::Current},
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
        {"--current /s", std::nullopt},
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
    EXPECT_TRUE(usage.startsWith(platform::toAnsi(QStringLiteral("使い方: trelvy")).value()));
    EXPECT_FALSE(usage.contains('?')) << "every character of the usage exists in EUC-JP";
}

// A trelvy.ini that is there but cannot be read is no empty list: --list and --current say so
// on standard error, print nothing and end with status 2. A missing one is a first run's.
TEST_F(ShellOptionsTest, SettingsThatCannotBeReadAreReportedWithStatusTwo) {
    QDir(dir.root()).mkdir(QStringLiteral("trelvy.ini")); // cannot be read, even by root
    platform::iniClearCache();
    for (const Option option : {Option::List, Option::Current}) {
        const auto outcome = shellOptions::answer(option, ownIni);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.error, res::Str6003 + res::CrLf + ownIni.FileName());
    }

    // The file of an ordinary user that its owner made unreadable, as that user sees it.
    constexpr uid_t Nobody = 65534;
    ::chmod(QFile::encodeName(dir.root()).constData(), 0755);
    QDir(dir.root()).mkdir(QStringLiteral("own"));
    const QString own = dir.write(QStringLiteral("own/trelvy.ini"), "[PROFILE]\nPROFILE.0=A\n");
    ::chmod(QFile::encodeName(own).constData(), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(
            ::chown(QFile::encodeName(dir.path(QStringLiteral("own"))).constData(), Nobody, Nobody),
            0);
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), Nobody, Nobody), 0);
    }
    for (const bool missing : {false, true}) {
        const QString path = missing ? dir.path(QStringLiteral("own/none.ini")) : own;
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
                ::_exit(9);
            ::_exit(shellOptions::run(Option::List, path));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), missing ? 0 : 2) << "missing: " << missing;
    }
}

TEST_F(ShellOptionsTest, HelpAndVersion) {
    const auto help = shellOptions::answer(Option::Help, ownIni);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"/p ", "/s", "--list", "--current", "--help, -h", "--version"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const auto version = shellOptions::answer(Option::Version, ownIni);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "trelvy " + QByteArray(version::Full) + "\n");
    EXPECT_EQ(version.out, "trelvy 1.0.0.0\n");
}

// trelvy.ini and wwwc.ini side by side, in the folder where the program looks for its settings.
class CurrentProfileTest : public MainWindowFixture {
protected:
    // profiles: the [PROFILE.i] sections; names: PROFILE.0, PROFILE.1, ...
    void lay(const QList<QByteArray>& names, const QByteArray& profiles, const QByteArray& proxy) {
        wwwc = dir.write(QStringLiteral("wwwc.ini"), "[Main]\r\nInterval=30\r\n" + proxy);
        QByteArray trelvy = "[PROFILE]\nPROFILE.COUNT=" + QByteArray::number(names.size() - 1) +
                            "\nWWWC.INI=" + wwwc.toLocal8Bit() + "\n";
        for (qsizetype i = 0; i < names.size(); ++i)
            trelvy += "PROFILE." + QByteArray::number(i) + "=" + names[i] + "\n";
        writeIni(trelvy + profiles);
        platform::iniClearCache();
    }
    shellOptions::Current current() {
        clsIniFiles own;
        own.IniFileName(dir.path(iniName()));
        return shellOptions::currentProfile(own);
    }

    QString wwwc;
};

const QByteArray kOffice = "Proxy=1\npServer=proxy.office\npPort=8080\npNoCache=0\npUsePass=1\n"
                           "pUser=taro\npPass=himitsu\n";
const QByteArray kOfficeProxy = "[PROXY]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                                "pNoCache=0\r\npUsePass=1\r\npUser=taro\r\npPass=himitsu\r\n";

TEST_F(CurrentProfileTest, NamesTheFirstProfileWhoseSevenValuesMatch) {
    const struct {
        const char* why;
        QList<QByteArray> names;
        QByteArray profiles;
        QByteArray proxy;
        int status;
        const char* name;
    } cases[] = {
        {"a match",
         {"Home", "Office"},
         "[PROFILE.0]\nProxy=0\n[PROFILE.1]\n" + kOffice,
         kOfficeProxy,
         0,
         "Office"},
        {"the first of two equal profiles wins",
         {"Home", "Office", "Office copy"},
         "[PROFILE.0]\nProxy=0\n[PROFILE.1]\n" + kOffice + "[PROFILE.2]\n" + kOffice,
         kOfficeProxy,
         0,
         "Office"},
        {"one value differs: no match",
         {"Office"},
         "[PROFILE.0]\n" + QByteArray(kOffice).replace("himitsu", "Himitsu"),
         kOfficeProxy,
         1,
         ""},
        {"text, not numbers, is compared",
         {"Office"},
         "[PROFILE.0]\n" + QByteArray(kOffice).replace("8080", "08080"),
         kOfficeProxy,
         1,
         ""},
        {"a missing key equals an empty value on either side",
         {"Direct", "Empty"},
         "[PROFILE.0]\nProxy=0\npServer=x\n[PROFILE.1]\nProxy=0\npServer=\npPort=\n",
         "[PROXY]\r\nProxy=0\r\npUser=\r\n",
         0,
         "Empty"},
        {"no PROXY section matches a profile without values",
         {"Office", "Blank"},
         "[PROFILE.0]\n" + kOffice,
         "",
         0,
         "Blank"},
        {"no profiles", {}, "", kOfficeProxy, 1, ""},
        {"only profiles up to PROFILE.COUNT count",
         {"Home"},
         "[PROFILE.0]\nProxy=0\n[PROFILE.1]\n" + kOffice,
         kOfficeProxy,
         1,
         ""},
        {"keys and sections match regardless of case",
         {"Office"},
         "[profile.0]\n" + QByteArray(kOffice).replace("pServer", "PSERVER"),
         QByteArray(kOfficeProxy).replace("[PROXY]", "[proxy]"),
         0,
         "Office"},
    };
    for (const auto& c : cases) {
        lay(c.names, c.profiles, c.proxy);
        const QByteArray before = dir.read(QStringLiteral("wwwc.ini"));
        const auto result = current();
        EXPECT_EQ(result.status, c.status) << c.why;
        EXPECT_EQ(result.name, QString::fromUtf8(c.name)) << c.why;
        EXPECT_TRUE(result.error.isEmpty()) << c.why;
        EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")), before) << c.why;
    }
}

TEST_F(CurrentProfileTest, FindsTheProfileThatTheSwitchWroteWhateverItsQuotesAndBlanks) {
    // Values that the engine must quote to keep, next to values that differ from them only
    // by those quotes or blanks: after each switch, --current names the profile switched to.
    const QList<QByteArray> names = {"Quoted", "Bare", "Inner", "Apostrophes"};
    const QByteArray profiles = "[PROFILE.0]\nProxy=1\npServer=\" proxy \"\npUser=\"'taro'\"\n"
                                "pPass=\"\"\"\"\n"
                                "[PROFILE.1]\nProxy=1\npServer=proxy\npUser='taro'\npPass=\n"
                                "[PROFILE.2]\nProxy=1\npServer=pro xy\npUser=taro\n"
                                "pPass=a \"b\" c\n"
                                "[PROFILE.3]\nProxy=1\npServer=proxy\npUser=\"'taro'\"\n"
                                "pPass=\"\"\n";
    for (qsizetype i = 0; i < names.size(); ++i) {
        lay(names, profiles, "[PROXY]\r\nProxy=0\r\n");
        const auto result = modMain::Main(QStringLiteral("/p ") + QString::fromUtf8(names[i]));
        ASSERT_EQ(result.exitCode, 0) << names[i].constData();
        modMain::releaseMainForm();
        modGlobal::reset();
        const auto found = current();
        EXPECT_EQ(found.status, 0) << names[i].constData() << "\n"
                                   << dir.read(QStringLiteral("wwwc.ini")).constData();
        EXPECT_EQ(found.name, QString::fromUtf8(names[i]));
    }
}

// WWWC reads wwwc.ini in a code page of its own (under Wine, CP932 for a Japanese locale):
// the switch converts each value from trelvy.ini's UTF-8, and --current compares after the same
// conversion. A profile that the switch would refuse is never the current one.
TEST_F(CurrentProfileTest, ComparesInWwwcsCodePageAsTheSwitchWritesIt) {
    struct Restore {
        ~Restore() { platform::setWwwcCodesetForTesting({}); }
    } restore;
    platform::setWwwcCodesetForTesting("CP932");
    const QList<QByteArray> names = {"Yamada", "Cafe"};
    const QByteArray profiles = "[PROFILE.0]\nProxy=1\npServer=proxy\n"
                                "pUser=\xE5\xB1\xB1\xE7\x94\xB0\n"
                                "[PROFILE.1]\nProxy=1\npServer=proxy\npUser=Caf\xC3\xA9\n";
    lay(names, profiles, "[PROXY]\r\nProxy=1\r\npServer=proxy\r\npUser=\x8E\x52\x93\x63\r\n");
    auto found = current();
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.name, QStringLiteral("Yamada"));

    // What a switch that substituted "?" would have left: no profile holds it.
    lay(names, profiles, "[PROXY]\r\nProxy=1\r\npServer=proxy\r\npUser=Caf?\r\n");
    EXPECT_EQ(current().status, 1);

    lay(names, profiles, "[PROXY]\r\nProxy=0\r\n");
    const auto result = modMain::Main(QStringLiteral("/p yamada"));
    ASSERT_EQ(result.exitCode, 0);
    modMain::releaseMainForm();
    modGlobal::reset();
    EXPECT_TRUE(dir.read(QStringLiteral("wwwc.ini")).contains("pUser=\x8E\x52\x93\x63\r\n"));
    found = current();
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.name, QStringLiteral("Yamada"));
}

// A stored path whose file name differs from the file's only in case names the file that the
// switch writes, as WWWC under Wine opens it.
TEST_F(CurrentProfileTest, ReadsTheFileThatTheSwitchFindsWhateverTheCaseOfItsName) {
    lay({"Office"}, "[PROFILE.0]\n" + kOffice, kOfficeProxy);
    writeIni("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\nWWWC.INI=" +
             dir.path(QStringLiteral("WWWC.INI")).toLocal8Bit() + "\n[PROFILE.0]\n" + kOffice);
    platform::iniClearCache();
    const auto found = current();
    EXPECT_EQ(found.status, 0) << found.error.toStdString();
    EXPECT_EQ(found.name, QStringLiteral("Office"));
}

TEST_F(CurrentProfileTest, WithoutWwwcIniItSaysSoWithStatusTwo) {
    lay({"Office"}, "[PROFILE.0]\n" + kOffice, kOfficeProxy);
    const QString missing =
        QStringLiteral("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\nWWWC.INI=");
    const struct {
        const char* why;
        QString path;
        QString error;
    } cases[] = {
        {"no path set", QString(), res::Str3002},
        {"no file there", dir.path(QStringLiteral("gone/wwwc.ini")),
         res::Str3001 + res::CrLf + res::Str3002},
        {"a folder", dir.root(), res::Str3001 + res::CrLf + res::Str3002},
    };
    for (const auto& c : cases) {
        writeIni((missing + c.path + QStringLiteral("\n[PROFILE.0]\n")).toLocal8Bit() + kOffice);
        platform::iniClearCache();
        const auto result = current();
        EXPECT_EQ(result.status, 2) << c.why;
        EXPECT_EQ(result.name, QString()) << c.why;
        EXPECT_EQ(result.error, c.error) << c.why;
    }
    // No settings file at all: no path either.
    QFile::remove(dir.path(iniName()));
    platform::iniClearCache();
    EXPECT_EQ(current().status, 2);
    EXPECT_FALSE(QFile::exists(dir.path(iniName())));
}

} // namespace
