#include "HeadlessFixture.h"
#include "core/CommandLine.h"
#include "core/CommandLineRun.h"
#include "core/PathText.h"
#include "core/ProxyKeys.h"
#include "core/SettingsEdit.h"
#include "core/ShellAnswers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Version.h"

namespace {

using Option = core::CommandLine::Option;
namespace str = core::strings;

class ShellOptionsTest : public HeadlessFixture {
protected:
    // Runs the option as the program does, catching what it prints.
    int run(Option option) {
        errors.clear();
        out.clear();
        return cli::runShellOption(option, context(), version::Full);
    }
};

TEST_F(ShellOptionsTest, ListsTheNamesAsTheMainWindowDoes) {
    const struct {
        const char* why;
        core::Bytes trelvy;
        core::Bytes out;
    } cases[] = {
        {"an empty settings file", "", ""},
        {"no profiles", "[PROFILE]\nPROFILE.COUNT=-1\nPROFILE.0=Stale\n", ""},
        {"list order, a missing name as an empty line, blanks kept inside a name",
         "[PROFILE]\nPROFILE.COUNT=3\nPROFILE.2=Home lab\nPROFILE.0=Office\nPROFILE.3=\"  x \"\n",
         "Office\n\nHome lab\n  x \n"},
        {"a damaged count means no profiles", "[PROFILE]\nPROFILE.COUNT=two\nPROFILE.0=A\n", ""},
    };
    for (const auto& c : cases) {
        laySettings(c.trelvy);
        EXPECT_EQ(run(Option::List), 0) << c.why;
        EXPECT_EQ(out, c.out) << c.why;
        EXPECT_TRUE(errors.empty()) << c.why << "\n" << utf8(errors);
    }
    std::filesystem::remove(settingsPath());
    store.clearCache();
    EXPECT_EQ(run(Option::List), 0) << "a first run";
    EXPECT_EQ(out, "");
    EXPECT_TRUE(errors.empty()) << utf8(errors);
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

TEST_F(ShellOptionsTest, ListSpeaksTheLocalesCodeset) {
    // 東京 and 大阪 in EUC-JP: the names leave as the file holds them.
    ownCodePage = platform::posix::codePage("EUC-JP");
    laySettings(
        "[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=\xC5\xEC\xB5\xFE\nPROFILE.1=\xC2\xE7\xBA\xE5 2\n");
    EXPECT_EQ(run(Option::List), 0);
    EXPECT_EQ(out, "\xC5\xEC\xB5\xFE\n\xC2\xE7\xBA\xE5 2\n");
    EXPECT_EQ(run(Option::Help), 0);
    const core::Bytes usageStart = ownCodePage.encode(text("使い方: trelvy")).value();
    EXPECT_EQ(out.substr(0, usageStart.size()), usageStart);
    EXPECT_EQ(out.find('?'), core::Bytes::npos) << "every character of the usage exists in EUC-JP";
}

// A trelvy.ini copied from a Japanese Windows machine holds CP932; in a UTF-8 locale its names
// are listed in UTF-8, as the terminal shows them, and a /p name typed there finds them.
TEST_F(ShellOptionsTest, NamesOfAFileMadeOnWindowsListInTheTerminalsCode) {
    laySettings("[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=\x8e\x96\x96\xb1\x8f\x8a\r\n"
                "PROFILE.1=Home\r\n");
    EXPECT_EQ(run(Option::List), 0);
    EXPECT_EQ(out, "事務所\nHome\n");
}

// A trelvy.ini that is there but cannot be read is no empty list: --list and --current say so
// on standard error, print nothing and end with status 2. A missing one is a first run's.
TEST_F(ShellOptionsTest, SettingsThatCannotBeReadAreReportedWithStatusTwo) {
    std::filesystem::create_directory(settingsPath()); // cannot be read, even by root
    for (const Option option : {Option::List, Option::Current}) {
        EXPECT_EQ(run(option), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(errors, std::vector<core::Text>{core::messageLine(
                              joined(str::Str6003, core::pathText(settingsPath())))})
            << utf8(errors);
        // The answer itself, before it is printed.
        const core::IniView view = settings();
        const core::ShellAnswer answer = core::answerShellOption(
            option, {view, wwwcCodePage, ownCodePage, findWwwcIni(), version::Full, {}, {}});
        EXPECT_EQ(answer.status, 2);
        EXPECT_EQ(answer.out, "");
        EXPECT_EQ(answer.error, joined(str::Str6003, core::pathText(settingsPath())));
    }

    // The file of an ordinary user that its owner made unreadable, as that user sees it.
    constexpr uid_t Nobody = 65534;
    ::chmod(dir.root().c_str(), 0755);
    const core::Path own = dir.write("own/trelvy.ini", "[PROFILE]\nPROFILE.0=A\n");
    ::chmod(own.c_str(), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path("own").c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(own.c_str(), Nobody, Nobody), 0);
    }
    for (const bool missing : {false, true}) {
        const core::Path path = missing ? dir.path("own/none.ini") : own;
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
                ::_exit(9);
            platform::posix::PosixFileSystem childFiles;
            core::IniStore childStore(childFiles, clock);
            const cli::HeadlessContext usual = context();
            const cli::HeadlessContext asNobody{
                childStore, path,  ownCodePage,       wwwcCodePage,     textCase,
                peers,      clock, usual.findWwwcIni, usual.writeError, usual.writeOutput,
            };
            ::_exit(cli::runShellOption(Option::List, asNobody, version::Full));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), missing ? 0 : 2) << "missing: " << missing;
    }
}

// The usage of this program, the Linux one: a /p run needs no display, anything else does.
const core::Bytes kLinuxUsage =
    "使い方: trelvy [/s] [/r] [/p 設定名]\n"
    "        trelvy --add-current 設定名\n"
    "        trelvy --tray [/s]\n"
    "        trelvy --list | --current | --help | --version\n"
    "\n"
    "  /p 設定名    設定名で始まる最初の設定 (大文字と小文字は区別しません) に切り替えて\n"
    "               終了します。設定名は行の終わり、または \" /s\"、\" /r\" の前までです。\n"
    "               ディスプレイがなくても働きます (メッセージは標準エラーへ)。\n"
    "  /s           起動中の WWWC を確かめずに終了させます。WWWC が終了しなければ\n"
    "               何も切り替えません。\n"
    "  /r           切り替えのために終了させた WWWC を、切り替えの後で同じコマンド\n"
    "               ラインと作業フォルダで起動し直します。起動できなければ 1 で終了します。\n"
    "  --list       設定名を一覧の順に 1 行にひとつずつ表示します。\n"
    "  --current    wwwc.ini のプロキシ設定と同じ値を持つ最初の設定名を表示します。\n"
    "               一致する設定がなければ何も表示せず 1 で、wwwc.ini がなければ 2 で\n"
    "               終了します。\n"
    "  --add-current 設定名\n"
    "               wwwc.ini のプロキシ設定を設定名の新しい設定として trelvy.ini に\n"
    "               保存します。設定名がすでにあるとき、保存できないとき、wwwc.ini が\n"
    "               ないときは 1 で終了します。\n"
    "  --tray       通知領域にアイコンを置いて使用中の設定を示し、終了(X) まで動き続け\n"
    "               ます。メニューで選んだ設定に切り替え、終了させた WWWC を起動し直し\n"
    "               ます。/s を付けると WWWC を確かめずに終了させます。通知領域がなければ\n"
    "               2 で終了します。\n"
    "  --help, -h   この使い方を表示します。\n"
    "  --version    バージョンを表示します。\n"
    "\n"
    "--list、--current、--help、-h、--version はそれだけを、--add-current は設定名と、\n"
    "--tray は /s とだけ指定したときに働きます。\n"
    "trelvy.ini を読み込めないとき、--list、--current、/p は 2 で終了します。\n"
    "/p のないときはディスプレイが要ります。\n";

TEST_F(ShellOptionsTest, HelpAndVersion) {
    EXPECT_EQ(run(Option::Help), 0);
    EXPECT_EQ(out, kLinuxUsage);
    for (const char* option :
         {"/p ", "/s", "--list", "--current", "--add-current", "--tray", "--help, -h",
          "--version"})
        EXPECT_NE(out.find(option), core::Bytes::npos) << option;
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(run(Option::Version), 0);
    EXPECT_EQ(out, "trelvy " + core::Bytes(version::Full) + "\n");
    EXPECT_EQ(out, "trelvy 1.0.0.0\n");
    EXPECT_TRUE(errors.empty());
}

// Output that cannot be written (a closed pipe, a full disk) fails the option: a script must
// not take an empty answer for the list or for no current profile.
TEST_F(ShellOptionsTest, OutputThatCannotBeWrittenFails) {
    laySettings("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\n");
    cli::HeadlessContext failing = context();
    failing.writeOutput = [](core::BytesView) { return false; };
    EXPECT_EQ(cli::runShellOption(Option::List, failing, version::Full), 1);
    EXPECT_EQ(cli::runShellOption(Option::Version, failing, version::Full), 1);
    // --current without a wwwc.ini ends with 2 already; without output to write it stays 2.
    EXPECT_EQ(cli::runShellOption(Option::Current, failing, version::Full), 2);
}

// trelvy.ini and wwwc.ini side by side.
class CurrentProfileTest : public HeadlessFixture {
protected:
    // profiles: the [PROFILE.i] sections; names: PROFILE.0, PROFILE.1, ...
    void lay(const std::vector<core::Bytes>& names, const core::Bytes& profiles,
             const core::Bytes& proxy) {
        wwwc = dir.write("wwwc.ini", "[Main]\r\nInterval=30\r\n" + proxy);
        core::Bytes trelvy = "[PROFILE]\nPROFILE.COUNT=" + std::to_string(int(names.size()) - 1) +
                             "\nWWWC.INI=" + wwwc.string() + "\n";
        for (std::size_t i = 0; i < names.size(); ++i)
            trelvy += "PROFILE." + std::to_string(i) + "=" + names[i] + "\n";
        laySettings(trelvy + profiles);
    }
    core::CurrentProfile current() {
        store.clearCache();
        return core::currentProfile(settings(), wwwcCodePage, findWwwcIni());
    }
    // The switch that the program makes without a display, WWWC not running.
    int switchTo(const core::Bytes& name) {
        errors.clear();
        const int status = cli::runHeadlessSwitch(
            core::parseCommandLine(u"/p " + ownCodePage.decode(name), textCase), context());
        EXPECT_TRUE(errors.empty()) << utf8(errors);
        return status;
    }

    core::Path wwwc;
};

const core::Bytes kOffice = "Proxy=1\npServer=proxy.office\npPort=8080\npNoCache=0\npUsePass=1\n"
                            "pUser=taro\npPass=himitsu\n";
const core::Bytes kOfficeProxy = "[PROXY]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                                 "pNoCache=0\r\npUsePass=1\r\npUser=taro\r\npPass=himitsu\r\n";

core::Bytes replaced(core::Bytes bytes, const core::Bytes& from, const core::Bytes& to) {
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
}

TEST_F(CurrentProfileTest, NamesTheFirstProfileWhoseValuesAllMatch) {
    const struct {
        const char* why;
        std::vector<core::Bytes> names;
        core::Bytes profiles;
        core::Bytes proxy;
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
         "[PROFILE.0]\n" + replaced(kOffice, "himitsu", "Himitsu"),
         kOfficeProxy,
         1,
         ""},
        {"text, not numbers, is compared",
         {"Office"},
         "[PROFILE.0]\n" + replaced(kOffice, "8080", "08080"),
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
         "[profile.0]\n" + replaced(kOffice, "pServer", "PSERVER"),
         replaced(kOfficeProxy, "[PROXY]", "[proxy]"),
         0,
         "Office"},
    };
    for (const auto& c : cases) {
        lay(c.names, c.profiles, c.proxy);
        const core::Bytes before = dir.read("wwwc.ini");
        const auto result = current();
        EXPECT_EQ(result.status, c.status) << c.why;
        EXPECT_EQ(result.name, text(c.name)) << c.why;
        EXPECT_TRUE(result.error.empty()) << c.why;
        EXPECT_EQ(dir.read("wwwc.ini"), before) << c.why;
    }
    // Every key of the table is compared: one differing value, whichever, is no match.
    for (const core::ProxyKey& differing : core::proxyKeys) {
        SCOPED_TRACE(std::string(differing.key));
        core::Bytes proxy = "[PROXY]\r\n";
        core::Bytes other = "[PROFILE.0]\n";
        core::Bytes same = "[PROFILE.1]\n";
        for (const core::ProxyKey& key : core::proxyKeys) {
            proxy += std::string(key.key) + "=1\r\n";
            other += std::string(key.key) + (key.key == differing.key ? "=2\n" : "=1\n");
            same += std::string(key.key) + "=1\n";
        }
        lay({"Other", "Same"}, other + same, proxy);
        EXPECT_EQ(current().name, text("Same"));
    }
}

// --current through the program's own printing: the name and a line end on standard output.
TEST_F(CurrentProfileTest, PrintsTheNameInTheTerminalsCodePage) {
    lay({"Home", "\xE4\xBA\x8B\xE5\x8B\x99\xE6\x89\x80"}, // 事務所
        "[PROFILE.0]\nProxy=0\n[PROFILE.1]\n" + kOffice, kOfficeProxy);
    EXPECT_EQ(cli::runShellOption(Option::Current, context(), version::Full), 0);
    EXPECT_EQ(out, "\xE4\xBA\x8B\xE5\x8B\x99\xE6\x89\x80\n");
    EXPECT_TRUE(errors.empty()) << utf8(errors);
    out.clear();
    lay({"Home"}, "[PROFILE.0]\nProxy=0\n", kOfficeProxy);
    EXPECT_EQ(cli::runShellOption(Option::Current, context(), version::Full), 1);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(errors.empty()) << utf8(errors);
}

TEST_F(CurrentProfileTest, FindsTheProfileThatTheSwitchWroteWhateverItsQuotesAndBlanks) {
    // Values that the engine must quote to keep, next to values that differ from them only
    // by those quotes or blanks: after each switch, --current names the profile switched to.
    const std::vector<core::Bytes> names = {"Quoted", "Bare", "Inner", "Apostrophes"};
    const core::Bytes profiles = "[PROFILE.0]\nProxy=1\npServer=\" proxy \"\npUser=\"'taro'\"\n"
                                 "pPass=\"\"\"\"\n"
                                 "[PROFILE.1]\nProxy=1\npServer=proxy\npUser='taro'\npPass=\n"
                                 "[PROFILE.2]\nProxy=1\npServer=pro xy\npUser=taro\n"
                                 "pPass=a \"b\" c\n"
                                 "[PROFILE.3]\nProxy=1\npServer=proxy\npUser=\"'taro'\"\n"
                                 "pPass=\"\"\n";
    for (const core::Bytes& name : names) {
        lay(names, profiles, "[PROXY]\r\nProxy=0\r\n");
        ASSERT_EQ(switchTo(name), 0) << name;
        const auto found = current();
        EXPECT_EQ(found.status, 0) << name << "\n" << dir.read("wwwc.ini");
        EXPECT_EQ(found.name, text(name));
    }
}

// WWWC reads wwwc.ini in a code page of its own (under Wine, CP932 for a Japanese locale):
// the switch converts each value from trelvy.ini's UTF-8, and --current compares after the same
// conversion. A profile that the switch would refuse is never the current one.
TEST_F(CurrentProfileTest, ComparesInWwwcsCodePageAsTheSwitchWritesIt) {
    wwwcCodePage = platform::posix::codePage("CP932");
    const std::vector<core::Bytes> names = {"Yamada", "Cafe"};
    const core::Bytes profiles = "[PROFILE.0]\nProxy=1\npServer=proxy\n"
                                 "pUser=\xE5\xB1\xB1\xE7\x94\xB0\n"
                                 "[PROFILE.1]\nProxy=1\npServer=proxy\npUser=Caf\xC3\xA9\n";
    lay(names, profiles, "[PROXY]\r\nProxy=1\r\npServer=proxy\r\npUser=\x8E\x52\x93\x63\r\n");
    auto found = current();
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.name, u"Yamada");

    // What a switch that substituted "?" would have left: no profile holds it.
    lay(names, profiles, "[PROXY]\r\nProxy=1\r\npServer=proxy\r\npUser=Caf?\r\n");
    EXPECT_EQ(current().status, 1);

    lay(names, profiles, "[PROXY]\r\nProxy=0\r\n");
    ASSERT_EQ(switchTo("yamada"), 0);
    EXPECT_NE(dir.read("wwwc.ini").find("pUser=\x8E\x52\x93\x63\r\n"), core::Bytes::npos);
    found = current();
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.name, u"Yamada");
}

// A stored path whose file name differs from the file's only in case names the file that the
// switch writes, as WWWC under Wine opens it.
TEST_F(CurrentProfileTest, ReadsTheFileThatTheSwitchFindsWhateverTheCaseOfItsName) {
    lay({"Office"}, "[PROFILE.0]\n" + kOffice, kOfficeProxy);
    laySettings("[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\nWWWC.INI=" +
                dir.path("WWWC.INI").string() + "\n[PROFILE.0]\n" + kOffice);
    const auto found = current();
    EXPECT_EQ(found.status, 0) << utf8(found.error);
    EXPECT_EQ(found.name, u"Office");
}

TEST_F(CurrentProfileTest, WithoutWwwcIniItSaysSoWithStatusTwo) {
    lay({"Office"}, "[PROFILE.0]\n" + kOffice, kOfficeProxy);
    const core::Bytes missing = "[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\nWWWC.INI=";
    const struct {
        const char* why;
        core::Bytes path;
        core::Text error;
    } cases[] = {
        {"no path set", "", core::Text(str::Str3002)},
        {"no file there", dir.path("gone/wwwc.ini").string(), joined(str::Str3001, str::Str3002)},
        {"a folder", dir.root().string(), joined(str::Str3001, str::Str3002)},
    };
    for (const auto& c : cases) {
        laySettings(missing + c.path + "\n[PROFILE.0]\n" + kOffice);
        const auto result = current();
        EXPECT_EQ(result.status, 2) << c.why;
        EXPECT_EQ(result.name, u"") << c.why;
        EXPECT_EQ(result.error, c.error) << c.why << ": " << utf8(result.error);

        // As the program prints it: the message as a line on standard error, nothing else.
        errors.clear();
        out.clear();
        EXPECT_EQ(cli::runShellOption(Option::Current, context(), version::Full), 2) << c.why;
        EXPECT_EQ(out, "") << c.why;
        EXPECT_EQ(errors, std::vector<core::Text>{core::messageLine(c.error)}) << c.why;
    }
    // No settings file at all: no path either.
    std::filesystem::remove(settingsPath());
    store.clearCache();
    EXPECT_EQ(current().status, 2);
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

} // namespace

// --add-current: wwwc.ini's PROXY section as WWWC reads it becomes a new profile, saved at once.
class AddCurrentTest : public CurrentProfileTest {
protected:
    int addCurrent(const core::Text& commandLine) {
        errors.clear();
        out.clear();
        store.clearCache();
        const core::CommandLine parsed = core::parseCommandLine(commandLine, textCase);
        EXPECT_EQ(parsed.option, Option::AddCurrent);
        return cli::runShellOption(parsed.option, context(), version::Full, parsed.newProfile);
    }
};

TEST_F(AddCurrentTest, SavesWwwcsValuesAsANewProfile) {
    const struct {
        const char* why;
        core::Bytes proxy;
        core::Bytes section;
    } cases[] = {
        {"every key", replaced(kOfficeProxy, "proxy.office", "proxy.home"),
         "[PROFILE.1]\nProxy=1\npServer=proxy.home\npPort=8080\npNoCache=0\npUsePass=1\n"
         "pUser=taro\npPass=himitsu\n"},
        {"a missing key at its default", "[PROXY]\r\npServer=\"  spaced \"\r\n",
         "[PROFILE.1]\nProxy=0\npServer=\"  spaced \"\npPort=0\npNoCache=0\npUsePass=0\n"
         "pUser=\npPass=\n"},
        {"no PROXY section", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        lay({"Office"}, "[PROFILE.0]\n" + kOffice, c.proxy);
        EXPECT_EQ(addCurrent(u"--add-current Home Lab"), 0);
        EXPECT_TRUE(errors.empty()) << utf8(errors);
        EXPECT_EQ(out, "");
        const core::Bytes saved = dir.read("trelvy.ini");
        EXPECT_NE(saved.find("PROFILE.1=Home Lab"), core::Bytes::npos) << saved;
        if (!c.section.empty()) {
            EXPECT_NE(saved.find(c.section), core::Bytes::npos) << saved;
        }
        // With every key there, the new profile is the one --current finds (a missing key
        // counts as empty there, and the new profile holds its default).
        if (c.proxy == replaced(kOfficeProxy, "proxy.office", "proxy.home")) {
            const auto found = current();
            EXPECT_EQ(found.status, 0);
            EXPECT_EQ(found.name, u"Home Lab");
        }
        out.clear();
        EXPECT_EQ(cli::runShellOption(Option::List, context(), version::Full), 0);
        EXPECT_EQ(out, "Office\nHome Lab\n");
    }
}

// WWWC under a Japanese locale reads its file in CP932: the values come over as WWWC sees them.
TEST_F(AddCurrentTest, ReadsWwwcIniInWwwcsCodePage) {
    wwwcCodePage = platform::posix::codePage("CP932");
    lay({"Office"}, "[PROFILE.0]\n" + kOffice,
        "[PROXY]\r\nProxy=1\r\npServer=proxy\r\npPort=0\r\npNoCache=0\r\npUsePass=1\r\n"
        "pUser=\x8E\x52\x93\x63\r\npPass=\r\n");
    EXPECT_EQ(addCurrent(u"--add-current 山田"), 0);
    EXPECT_TRUE(errors.empty()) << utf8(errors);
    EXPECT_NE(dir.read("trelvy.ini").find("pUser=\xE5\xB1\xB1\xE7\x94\xB0\n"), core::Bytes::npos);
    const auto found = current();
    EXPECT_EQ(found.name, u"山田");
}

TEST_F(AddCurrentTest, RefusesWithStatusOneAndLeavesTheFileAlone) {
    const core::Bytes office = "[PROFILE.0]\n" + kOffice;
    const core::Bytes missing = "[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\nWWWC.INI=";
    const struct {
        const char* why;
        const char* ownCode;
        const char* wwwcCode;
        core::Bytes trelvy; // empty: the profile Office and wwwc.ini
        core::Bytes proxy;
        core::Text commandLine;
        core::Text error; // empty: any one line
    } cases[] = {
        {"the name is taken", "UTF-8", "UTF-8", "", kOfficeProxy, u"--add-current Office",
         u"設定名「Office」はすでにあります。"},
        {"no name", "UTF-8", "UTF-8", "", kOfficeProxy, u"--add-current",
         core::Text(str::AddCurrentNoName)},
        {"no wwwc.ini path", "UTF-8", "UTF-8", missing + "\n" + office, kOfficeProxy,
         u"--add-current Home", core::Text(str::Str3002)},
        {"no wwwc.ini there", "UTF-8", "UTF-8", missing + "/nonexistent/wwwc.ini\n" + office,
         kOfficeProxy, u"--add-current Home", joined(str::Str3001, str::Str3002)},
        // ① is CP932's but not EUC-JP's: trelvy.ini could not hold it.
        {"a value trelvy.ini's code page cannot hold",
         "EUC-JP",
         "CP932",
         "",
         "[PROXY]\r\npUser=\x87\x40\r\n",
         u"--add-current Home",
         {}},
        {"a name trelvy.ini's code page cannot hold",
         "EUC-JP",
         "CP932",
         "",
         kOfficeProxy,
         u"--add-current ①",
         {}},
        {"a name too long for a read",
         "UTF-8",
         "UTF-8",
         "",
         kOfficeProxy,
         u"--add-current " + core::Text(1100, u'x'),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ownCodePage = platform::posix::codePage(c.ownCode);
        wwwcCodePage = platform::posix::codePage(c.wwwcCode);
        lay({"Office"}, office, c.proxy);
        if (!c.trelvy.empty())
            laySettings(c.trelvy);
        const core::Bytes before = dir.read("trelvy.ini");
        EXPECT_EQ(addCurrent(c.commandLine), 1);
        ASSERT_EQ(errors.size(), 1u);
        if (!c.error.empty()) {
            EXPECT_EQ(errors[0], core::messageLine(c.error)) << utf8(errors);
        }
        EXPECT_EQ(out, "");
        EXPECT_EQ(dir.read("trelvy.ini"), before);
    }
}

TEST_F(AddCurrentTest, RefusesAFullList) {
    std::vector<core::Bytes> names;
    for (int i = 0; i < core::maxProfiles; ++i)
        names.push_back("P" + std::to_string(i));
    lay(names, "", kOfficeProxy);
    const core::Bytes before = dir.read("trelvy.ini");
    EXPECT_EQ(addCurrent(u"--add-current One more"), 1);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(dir.read("trelvy.ini"), before);
}
