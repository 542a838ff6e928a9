#include "core/Tray.h"

#include "core/StringTable.h"
#include "core/support/InstantClock.h"
#include "core/support/OneWwwc.h"
#include "core/support/SystemFiles.h"
#include "core/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

// The notification-area icon's model over real files: what it shows, its menu, how it follows
// the files, and a switch chosen from it.
namespace core {
// Menu items by what they show, when a comparison fails.
void PrintTo(const TrayMenuItem& item, std::ostream* out) {
    *out << int(item.kind) << ' ';
    for (const char16_t c : item.caption)
        *out << (c < 0x80 ? char(c) : '?');
    *out << (item.checked ? " checked " : " ") << item.profile;
}
} // namespace core

namespace {

using Kind = core::TrayMenuItem::Kind;

core::Bytes proxyValues(const char* useProxy, const char* server) {
    return core::Bytes("Proxy=") + useProxy + "\npServer=" + server +
           "\npPort=8080\npNoCache=0\npUsePass=0\npUser=\npPass=\n";
}

core::Bytes proxySection(const char* useProxy, const char* server) {
    return "[PROXY]\n" + proxyValues(useProxy, server);
}

class TrayTest : public ::testing::Test {
protected:
    TrayTest() {
        const std::string wwwc = folder.path("wwwc.ini").string();
        folder.write("trelvy.ini", "[PROFILE]\nWWWC.INI=" + wwwc +
                                       "\nPROFILE.COUNT=2\nPROFILE.0=Office\nPROFILE.1=Home\n"
                                       "PROFILE.2=R&D\n[PROFILE.0]\n" +
                                       proxyValues("1", "proxy.example") + "[PROFILE.1]\n" +
                                       proxyValues("0", "") + "[PROFILE.2]\n" +
                                       proxyValues("1", "lab"));
        folder.write("wwwc.ini", "[WWWC]\nDir=x\n" + proxySection("1", "proxy.example"));
    }

    core::TrayServices services() {
        return {store,
                files,
                folder.path("trelvy.ini"),
                utf8,
                utf8,
                peers,
                clock,
                [](core::TextView stored) -> std::optional<core::Path> {
                    const core::Path path(std::string(stored.begin(), stored.end()));
                    if (!std::filesystem::exists(path))
                        return std::nullopt;
                    return path;
                },
                [this](core::TextView text, int style) {
                    shown.emplace_back(core::Text(text), style);
                    return answer;
                }};
    }

    // Replaces a file as editors and WWWC's own saves may: a new file renamed over the old.
    void replace(const std::string& name, const core::Bytes& bytes) {
        folder.write(name + ".new", bytes);
        std::filesystem::rename(folder.path(name + ".new"), folder.path(name));
    }

    TempFolder folder;
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    const core::CodePage utf8 = systemCodePage("UTF-8");
    OneWwwc peers;
    std::vector<std::pair<core::Text, int>> shown;
    int answer = core::box::answerYes;
};

core::Text tooltip(std::u16string_view line) {
    return core::Text(core::strings::Str4005) + u"\n" + core::Text(line);
}

TEST_F(TrayTest, ShowsTheActiveProfileItsLookAndWhyThereIsNone) {
    const std::string wwwc = folder.path("wwwc.ini").string();
    const struct {
        const char* name;
        core::Bytes wwwcIni; // empty: no file
        int active;
        bool proxy;
        core::Text tooltip;
    } cases[] = {
        {"a proxy", proxySection("1", "proxy.example"), 0, true, tooltip(u"使用中の設定: Office")},
        {"direct", proxySection("0", ""), 1, false, tooltip(u"使用中の設定: Home")},
        {"no match", proxySection("1", "elsewhere"), -1, false,
         tooltip(core::strings::TrayNoMatch)},
        {"trelvy.ini unreadable", proxySection("1", "proxy.example"), -1, false,
         tooltip(core::strings::Str6003)},
        {"no file",
         {},
         -1,
         false,
         tooltip(core::Text(core::strings::Str3001) + u" " + core::Text(core::strings::Str3002))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path("wwwc.ini"));
        if (!c.wwwcIni.empty())
            folder.write("wwwc.ini", c.wwwcIni);
        const bool unreadable = std::string_view(c.name) == "trelvy.ini unreadable";
        const core::Bytes settings = folder.read("trelvy.ini");
        if (unreadable) {
            std::filesystem::remove(folder.path("trelvy.ini"));
            std::filesystem::create_directory(folder.path("trelvy.ini")); // even root cannot read
        }
        core::Tray tray(services(), false);
        EXPECT_TRUE(tray.refresh());
        if (unreadable) {
            std::filesystem::remove(folder.path("trelvy.ini"));
            folder.write("trelvy.ini", settings);
            EXPECT_TRUE(tray.state().names.empty());
            EXPECT_EQ(tray.state().tooltip, c.tooltip);
            continue;
        }
        EXPECT_EQ(tray.state().names, (std::vector<core::Text>{u"Office", u"Home", u"R&D"}));
        EXPECT_EQ(tray.state().active, c.active);
        EXPECT_EQ(tray.state().proxy, c.proxy);
        EXPECT_EQ(tray.state().tooltip, c.tooltip);
    }
}

TEST_F(TrayTest, TheMenuChecksTheActiveProfileAndShowsNamesAsTheyAre) {
    core::Tray tray(services(), false);
    tray.refresh();
    const std::vector<core::TrayMenuItem> menu = core::trayMenu(tray.state(), true);
    const std::vector<core::TrayMenuItem> expected = {
        {Kind::Profile, u"Office", true, 0},
        {Kind::Profile, u"Home", false, 1},
        {Kind::Profile, u"R&&D", false, 2},
        {Kind::Separator, u"", false, -1},
        {Kind::Settings, u"設定(&S)...", false, -1},
        {Kind::StartAtLogin, u"ログイン時に起動", true, -1},
        {Kind::Separator, u"", false, -1},
        {Kind::Quit, u"終了(&X)", false, -1},
    };
    EXPECT_EQ(menu, expected);

    const std::vector<core::TrayMenuItem> empty = core::trayMenu(core::TrayState{}, false);
    ASSERT_EQ(empty.size(), 6u);
    EXPECT_EQ(empty[0].kind, Kind::NoProfiles);
    EXPECT_FALSE(empty[4].checked);
}

// A change made elsewhere (a /p from a shortcut, WWWC's own save, the settings window) is seen
// on the next look, also when the file was replaced by a rename; no change, no new state.
TEST_F(TrayTest, FollowsBothFilesWhetherWrittenOrReplaced) {
    core::Tray tray(services(), false);
    EXPECT_TRUE(tray.refresh());
    EXPECT_FALSE(tray.refresh());

    replace("wwwc.ini", proxySection("0", ""));
    EXPECT_TRUE(tray.refresh());
    EXPECT_EQ(tray.state().active, 1);

    // trelvy.ini names another wwwc.ini, which does not match.
    const std::string other = folder.path("other/wwwc.ini").string();
    folder.write("other/wwwc.ini", proxySection("1", "lab"));
    core::Bytes settings = folder.read("trelvy.ini");
    settings.replace(settings.find("WWWC.INI=") + 9, folder.path("wwwc.ini").string().size(),
                     other);
    replace("trelvy.ini", settings);
    EXPECT_TRUE(tray.refresh());
    EXPECT_EQ(tray.state().active, 2);

    // wwwc.ini gone and back.
    std::filesystem::remove(folder.path("other/wwwc.ini"));
    EXPECT_TRUE(tray.refresh());
    EXPECT_EQ(tray.state().active, -1);
    folder.write("other/wwwc.ini", proxySection("1", "proxy.example"));
    EXPECT_TRUE(tray.refresh());
    EXPECT_EQ(tray.state().active, 0);
    EXPECT_FALSE(tray.refresh());
}

// A choice closes WWWC after the question (which, unlike the main window's, does not say that
// No ends the program), switches, starts WWWC again and says so; a refusal or a profile gone
// since the menu was shown leaves wwwc.ini as it was.
TEST_F(TrayTest, AChoiceSwitchesWithTheChangeButtonsRulesAndStartsWwwcAgain) {
    const core::Bytes before = folder.read("wwwc.ini");
    const std::pair<core::Text, int> question{core::Text(core::strings::Str1001), 48 | 4};
    const std::pair<core::Text, int> notRestarted{core::Text(core::strings::WwwcNotRestarted), 16};
    const struct {
        const char* name;
        bool silent;
        int answer;
        bool restarts;
        int index;
        const char16_t* chosen;
        bool switched;
        std::u16string notice;
        std::vector<std::pair<core::Text, int>> shown;
        int restarted;
    } cases[] = {
        {"asked",
         false,
         core::box::answerYes,
         true,
         1,
         u"Home",
         true,
         u"「Home」に切り替えました。",
         {question},
         1},
        {"silent",
         true,
         core::box::answerNo,
         true,
         1,
         u"Home",
         true,
         u"「Home」に切り替えました。",
         {},
         1},
        {"not started again",
         true,
         core::box::answerYes,
         false,
         1,
         u"Home",
         true,
         u"「Home」に切り替えました。",
         {notRestarted},
         1},
        {"refused",
         false,
         core::box::answerNo,
         true,
         1,
         u"Home",
         false,
         u"「Home」に切り替えられませんでした。",
         {question},
         0},
        {"moved since the menu",
         true,
         core::box::answerYes,
         true,
         0,
         u"Home",
         true,
         u"「Home」に切り替えました。",
         {},
         1},
        {"gone since the menu",
         true,
         core::box::answerYes,
         true,
         1,
         u"Lab",
         false,
         u"設定「Lab」はもうありません。",
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("wwwc.ini", before);
        peers = OneWwwc{};
        peers.startsAgain = c.restarts;
        answer = c.answer;
        shown.clear();
        core::Tray tray(services(), c.silent);
        tray.refresh();
        const core::TrayNotice notice = tray.choose(c.index, c.chosen);
        EXPECT_EQ(notice.switched, c.switched);
        EXPECT_EQ(notice.text, c.notice);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(peers.restarts, c.restarted);
        EXPECT_EQ(tray.state().active, c.switched ? 1 : 0);
        if (!c.switched) {
            EXPECT_EQ(folder.read("wwwc.ini"), before);
        }
    }
}

// The tooltip keeps to what the Windows notification area holds, never splitting a character.
TEST_F(TrayTest, ALongNameIsCutInTheTooltipOnly) {
    core::Text name(200, u'x');
    name.replace(116, 2, u"\U0001F600");
    core::Bytes settings = folder.read("trelvy.ini");
    std::string utf8Name(200, 'x');
    utf8Name.replace(116, 2, "\xF0\x9F\x98\x80");
    settings.replace(settings.find("PROFILE.0=Office"), 16, "PROFILE.0=" + utf8Name);
    folder.write("trelvy.ini", settings);
    core::Tray tray(services(), false);
    tray.refresh();
    EXPECT_EQ(tray.state().active, 0);
    EXPECT_EQ(tray.state().names[0], name);
    const core::Text& tip = tray.state().tooltip;
    ASSERT_LE(tip.size(), core::trayTooltipLimit);
    EXPECT_EQ(tip.back(), u'\u2026');
    const char16_t last = tip[tip.size() - 2];
    EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF);
}

TEST(TrayAutostartTest, TheEntryStartsTheIconAndIsToldFromAUsersOwn) {
    const std::string entry = core::trayAutostartDesktopEntry();
    EXPECT_TRUE(core::isTrayAutostartEntry(entry));
    EXPECT_NE(entry.find("\nExec=trelvy --tray\n"), std::string::npos);
    EXPECT_FALSE(core::isTrayAutostartEntry("[Desktop Entry]\nExec=trelvy --tray /s\n"));
    EXPECT_FALSE(core::isTrayAutostartEntry("[Desktop Entry]\nExec=other\n"));
    EXPECT_FALSE(core::isTrayAutostartEntry(""));
}

} // namespace
