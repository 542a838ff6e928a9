#include "HeadlessFixture.h"
#include "core/CommandLine.h"
#include "core/CommandLineRun.h"
#include "core/PathText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace str = core::strings;

// wwwc.ini as WWWC keeps it, in CP932: its own sections around PROXY, a comment and a
// Japanese value (日本) that a switch must leave as they are.
core::Bytes wwwcIni(const core::Bytes& interval, const core::Bytes& proxy) {
    return "[Main]\r\nInterval=" + interval + "\r\n" + proxy +
           "; kept by WWWC\r\n[Other]\r\nKey=\x93\xFA\x96\x7B\r\n";
}
const core::Bytes kOldProxy = "[PROXY]\r\nProxy=0\r\npServer=old.proxy\r\npPort=3128\r\n"
                              "pNoCache=1\r\npUsePass=0\r\npUser=\r\npPass=\r\n";
// Office's values, 山田 now in CP932.
const core::Bytes kOfficeProxy = "[PROXY]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                                 "pNoCache=0\r\npUsePass=1\r\npUser=\x8E\x52\x93\x63\r\n"
                                 "pPass=himitsu\r\n";
const core::Bytes kBefore = wwwcIni("30", kOldProxy);
// What WWWC saves on its way out when it is closed: its own settings, changed since.
const core::Bytes kSavedByWwwc = wwwcIni("45", kOldProxy);

// trelvy.ini in UTF-8: Café's user name has no CP932 form.
core::Bytes profiles(const core::Bytes& wwwcPath) {
    return "[PROFILE]\r\nPROFILE.COUNT=2\r\nPROFILE.0=Home\r\nPROFILE.1=Office\r\n"
           "PROFILE.2=Caf\xC3\xA9\r\nWWWC.INI=" +
           wwwcPath +
           "\r\n[PROFILE.0]\r\nProxy=0\r\n"
           "[PROFILE.1]\r\nProxy=1\r\npServer=proxy.office\r\npPort=8080\r\npNoCache=0\r\n"
           "pUsePass=1\r\npUser=\xE5\xB1\xB1\xE7\x94\xB0\r\npPass=himitsu\r\n"
           "[PROFILE.2]\r\nProxy=1\r\npServer=proxy\r\npUser=Caf\xC3\xA9\r\n";
}

class HeadlessRunTest : public HeadlessFixture {
protected:
    void SetUp() override { wwwcCodePage = platform::posix::codePage("CP932"); }

    int run(const char* commandLine) {
        errors.clear();
        return cli::runHeadlessSwitch(core::parseCommandLine(text(commandLine), textCase),
                                      context());
    }
    void runWwwc() {
        peers.running = {{0x1200007, 4242, false}};
        peers.onExit = [this] { dir.write("wwwc.ini", kSavedByWwwc); };
    }
};

TEST_F(HeadlessRunTest, SwitchesOrSaysWhyNot) {
    enum class Path { Wwwc, None, Gone };
    enum class After { Untouched, Switched, SavedThenSwitched };
    const core::Text question = joined(str::Str1001, str::Str1002);
    const core::Text stayed = joined(str::Str1003, str::Str1004);
    // 設定「Café」のユーザに、wwwc.ini の文字コード CP932 で書けない文字があります。
    core::Text unfit(str::Str6005);
    unfit.replace(unfit.find(u"%1"), 2, u"Caf\u00E9");
    unfit.replace(unfit.find(u"%2"), 2, str::UserField);
    unfit.replace(unfit.find(u"%3"), 2, u"CP932");
    const struct {
        const char* why;
        const char* commandLine;
        Path path;
        bool running;
        bool closes;
        int exit;
        std::vector<core::Text> errors;
        After after;
        int closeRequests;
    } cases[] = {
        {"switched", "/p off", Path::Wwwc, false, true, 0, {}, After::Switched, 0},
        {"no such name",
         "/p lab",
         Path::Wwwc,
         true,
         true,
         1,
         {core::Text(str::Str3004)},
         After::Untouched,
         0},
        {"no wwwc.ini path",
         "/p office",
         Path::None,
         true,
         true,
         1,
         {core::Text(str::Str3002)},
         After::Untouched,
         0},
        {"a path that names no file",
         "/p office",
         Path::Gone,
         true,
         true,
         1,
         {joined(str::Str3001, str::Str3002)},
         After::Untouched,
         0},
        {"a value that CP932 cannot hold",
         "/p caf",
         Path::Wwwc,
         true,
         true,
         1,
         {unfit},
         After::Untouched,
         0},
        {"WWWC closed after the question's default answer",
         "/p office",
         Path::Wwwc,
         true,
         true,
         0,
         {question},
         After::SavedThenSwitched,
         1},
        {"WWWC closed without a question",
         "/s /p office",
         Path::Wwwc,
         true,
         true,
         0,
         {},
         After::SavedThenSwitched,
         1},
        {"WWWC stays", "/p office /s", Path::Wwwc, true, false, 1, {stayed}, After::Untouched, 1},
        {"WWWC stays after the question",
         "/p office",
         Path::Wwwc,
         true,
         false,
         1,
         {question, stayed},
         After::Untouched,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const core::Path wwwc = dir.write("wwwc.ini", kBefore);
        const core::Bytes stored = c.path == Path::Wwwc   ? wwwc.string()
                                   : c.path == Path::Gone ? dir.path("gone/wwwc.ini").string()
                                                          : "";
        laySettings("[WINPOS]\r\nLeft=722\r\nTop=608\r\n" + profiles(stored));
        peers = FakePeerWindows();
        peers.closes = c.closes;
        if (c.running)
            runWwwc();

        EXPECT_EQ(run(c.commandLine), c.exit);
        std::vector<core::Text> lines;
        for (const core::Text& error : c.errors)
            lines.push_back(core::messageLine(error));
        EXPECT_EQ(errors, lines) << utf8(errors);
        EXPECT_EQ(dir.read("wwwc.ini"), c.after == After::Switched ? wwwcIni("30", kOfficeProxy)
                                        : c.after == After::SavedThenSwitched
                                            ? wwwcIni("45", kOfficeProxy)
                                            : kBefore);
        EXPECT_EQ(peers.closeRequests, c.closeRequests);
        if (c.closeRequests > 0) {
            EXPECT_EQ(peers.askedAbout, std::vector<core::Path>{wwwc});
        }
        // The window's position goes back on close, unless the program ends over a WWWC that
        // stayed: then trelvy.ini is as it was too.
        EXPECT_EQ(dir.read("trelvy.ini"), (c.closes ? "[WINPOS]\r\nLeft=720\r\nTop=615\r\n"
                                                    : "[WINPOS]\r\nLeft=722\r\nTop=608\r\n") +
                                              profiles(stored));
    }
}

TEST_F(HeadlessRunTest, RestartStartsAgainOnlyTheWwwcsItClosedAndKeepsTheSwitch) {
    const core::Text notRestarted = core::messageLine(str::WwwcNotRestarted);
    const struct {
        const char* why;
        const char* commandLine;
        bool running;
        bool told;   // how to start it again could be read before the close
        bool starts; // and the start works
        int exit;
        std::vector<core::Text> errors;
        std::vector<core::WindowHandle> restarted;
    } cases[] = {
        {"started again", "/s /r /p office", true, true, true, 0, {}, {0x1200007}},
        {"/r after the name", "/s /p office /r", true, true, true, 0, {}, {0x1200007}},
        {"without /r it stays closed", "/s /p office", true, true, true, 0, {}, {}},
        {"none was running", "/s /r /p office", false, true, true, 0, {}, {}},
        {"it does not start", "/s /r /p office", true, true, false, 1, {notRestarted}, {}},
        {"another user's or untold", "/s /r /p office", true, false, true, 1, {notRestarted}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const core::Path wwwc = dir.write("wwwc.ini", kBefore);
        laySettings(profiles(wwwc.string()));
        peers = FakePeerWindows();
        peers.told = c.told;
        peers.starts = c.starts;
        if (c.running)
            runWwwc();

        EXPECT_EQ(run(c.commandLine), c.exit);
        EXPECT_EQ(errors, c.errors) << utf8(errors);
        EXPECT_EQ(peers.restarted, c.restarted);
        // The switch stays made whether or not WWWC came back.
        EXPECT_EQ(dir.read("wwwc.ini"), wwwcIni(c.running ? "45" : "30", kOfficeProxy));
    }
}

TEST_F(HeadlessRunTest, ATrelvyIniThatCannotBeReadEndsWithStatusTwo) {
    const core::Path wwwc = dir.write("wwwc.ini", kBefore);
    std::filesystem::create_directory(settingsPath()); // cannot be read, even by root
    runWwwc();
    EXPECT_EQ(run("/p office /s"), 2);
    EXPECT_EQ(errors, std::vector<core::Text>{core::messageLine(
                          joined(str::Str6003, core::pathText(settingsPath())))})
        << utf8(errors);
    EXPECT_EQ(peers.closeRequests, 0);
    EXPECT_EQ(dir.read("wwwc.ini"), kBefore);
    EXPECT_TRUE(std::filesystem::is_directory(settingsPath()));
}

TEST_F(HeadlessRunTest, AStoredPositionIsWrittenBackAsTheWindowWould) {
    // Without a display the window would live on an 800 by 800 pixel screen at 96 dpi: a
    // position on it comes back rounded to whole pixels (15 twips), one beyond it is left as
    // it is, and no position at all stays none.
    const struct {
        const char* stored;
        const char* after;
    } cases[] = {
        {"Left=722\r\nTop=608\r\n", "Left=720\r\nTop=615\r\n"},
        {"Left=11985\r\nTop=-1425\r\n", "Left=11985\r\nTop=-1425\r\n"},
        {"Left=11999\r\nTop=0\r\n", "Left=11999\r\nTop=0\r\n"},
        {"Left=0\r\nTop=12000\r\n", "Left=0\r\nTop=12000\r\n"},
        {"Left=-3900\r\nTop=0\r\n", "Left=-3900\r\nTop=0\r\n"},
        {"Top=90\r\n", "Top=90\r\nLeft=0\r\n"},
        {"Left=abc\r\n", "Left=abc\r\n"},
    };
    const core::Path wwwc = dir.write("wwwc.ini", kBefore);
    const core::Bytes rest = profiles(wwwc.string());
    for (const auto& c : cases) {
        laySettings("[WINPOS]\r\n" + core::Bytes(c.stored) + rest);
        EXPECT_EQ(run("/p home"), 0) << c.stored << utf8(errors);
        EXPECT_EQ(dir.read("trelvy.ini"), "[WINPOS]\r\n" + core::Bytes(c.after) + rest) << c.stored;
    }
    laySettings(rest);
    EXPECT_EQ(run("/p home"), 0);
    EXPECT_EQ(dir.read("trelvy.ini"), rest) << "no stored position writes none";
}

} // namespace
