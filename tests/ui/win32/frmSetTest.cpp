#include "ui/win32/frmSet.h"
#include "ui/win32/SettingsIds.h"

#include "core/CommandLineRun.h"
#include "core/IniLayout.h"
#include "core/StringTable.h"
#include "core/support/InstantClock.h"
#include "core/support/NoPeerWindows.h"
#include "core/support/TempFolder.h"
#include "platform/win32/Win32CodePages.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32TextCase.h"
#include "ui/win32/BoxScript.h"
#include "ui/win32/FieldControls.h"
#include "ui/win32/InputBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

using core::Text;

// The open-file dialog answered from a script: each call takes the next path (nothing for a
// cancel) and keeps the record it was given. Any other dialog fails the test.
class ScriptedDialogs final : public core::DialogBackend {
public:
    std::deque<std::optional<Text>> answers;
    std::vector<core::OpenFileNameRecord> shown;

    int getOpenFileName(core::OpenFileNameRecord& ofn) override {
        shown.push_back(ofn);
        if (answers.empty()) {
            ADD_FAILURE() << "an open-file dialog nobody expected";
            return 0;
        }
        const std::optional<Text> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return 0;
        ofn.lpstrFile = *answer + u'\0';
        return 1;
    }
    int getOpenFileNamePreview(core::OpenFileNameRecord&) override { return unexpected(); }
    int chooseColor(core::ChooseColorRecord&) override { return unexpected(); }
    int chooseFont(core::ChooseFontRecord&) override { return unexpected(); }
    int pickIconDlg(core::PickIconRecord&) override { return unexpected(); }
    int logPixelsY(core::WindowId) override { return 96; }
    int getVersionEx(core::OsVersionInfo&) override { return unexpected(); }

private:
    static int unexpected() {
        ADD_FAILURE() << "a dialog the settings window never shows";
        return 0;
    }
};

// Two profiles and the path of wwwc.ini, as the program leaves them.
const core::Bytes twoProfiles = "[PROFILE]\r\n"
                                "PROFILE.COUNT=1\r\n"
                                "PROFILE.0=Office\r\n"
                                "PROFILE.1=Home\r\n"
                                "WWWC.INI=C:\\wwwc\\wwwc.ini\r\n"
                                "[PROFILE.0]\r\n"
                                "Proxy=1\r\n"
                                "pServer=proxy.example\r\n"
                                "pPort=8080\r\n"
                                "pNoCache=0\r\n"
                                "pUsePass=0\r\n"
                                "pUser=alice\r\n"
                                "pPass=secret\r\n"
                                "[PROFILE.1]\r\n"
                                "Proxy=1\r\n"
                                "pServer=home.example\r\n"
                                "pPort=3128\r\n"
                                "pNoCache=1\r\n"
                                "pUsePass=1\r\n"
                                "pUser=bob\r\n"
                                "pPass=pw\r\n";

class frmSetTest : public ::testing::Test {
protected:
    ~frmSetTest() override {
        if (window && IsWindow(window))
            DestroyWindow(window);
    }

    // The window over trelvy.ini holding file, its list as the main window shows it.
    HWND open(const core::Bytes& file, std::vector<Text> names, int current) {
        if (!file.empty())
            folder.write("trelvy.ini", file);
        window = ui::win32::createSettings(
            nullptr, app, names, current,
            [this](const std::vector<Text>& n, int c) { applied.emplace_back(n, c); }, dialogs);
        EXPECT_NE(window, nullptr);
        return window;
    }

    HWND item(int id) const { return GetDlgItem(window, id); }
    Text text(int id) const { return BoxScript::textOf(item(id)); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    bool checked(int id) const { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
    void click(int id) { SendMessageW(item(id), BM_CLICK, 0, 0); }
    // What typing leaves: the text replaced, the box's change handler run.
    void type(int id, const Text& value) {
        SetWindowTextW(item(id), reinterpret_cast<const wchar_t*>(value.c_str()));
    }
    // The user picks an entry of the list.
    void choose(int index) {
        HWND list = item(IDC_CBOSETNAME);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_CBOSETNAME, CBN_SETFOCUS),
                     reinterpret_cast<LPARAM>(list));
        SendMessageW(list, CB_SETCURSEL, index, 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_CBOSETNAME, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    // An item of the profile menu, as the menu sends it.
    void menu(int itemId) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(itemId, 0), 0); }
    std::vector<Text> entries() const {
        std::vector<Text> names;
        HWND list = item(IDC_CBOSETNAME);
        const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t buffer[256] = {};
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
            names.emplace_back(reinterpret_cast<const char16_t*>(buffer));
        }
        return names;
    }
    int selected() const {
        return static_cast<int>(SendMessageW(item(IDC_CBOSETNAME), CB_GETCURSEL, 0, 0));
    }
    std::optional<core::Bytes> stored(std::string_view section, std::string_view key) {
        store.clearCache();
        return store.readValue(path, section, key);
    }

    TempFolder folder;
    platform::win32::Win32FileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    core::Path path = folder.path("trelvy.ini");
    // trelvy.ini's code page, and WWWC's: Japanese Windows'.
    core::CodePage codePage = platform::win32::codePage(932);
    const core::CodePage wwwcCodePage = platform::win32::codePage(932);
    platform::win32::Win32TextCase textCase;
    NoPeerWindows peers;
    ui::win32::AppContext app{
        GetModuleHandleW(nullptr), store, path, codePage, wwwcCodePage, textCase, peers, clock};
    ScriptedDialogs dialogs;
    std::vector<std::pair<std::vector<Text>, int>> applied;
    HWND window = nullptr;
};

TEST_F(frmSetTest, OpensOnTheMainWindowsEntryWithApplyDisabled) {
    open(twoProfiles, {u"Office", u"Home"}, 1);
    EXPECT_EQ(BoxScript::textOf(window), u"Marovin For WWWC - 設定");
    EXPECT_EQ(text(IDC_TXTWWWC), u"C:\\wwwc\\wwwc.ini");
    EXPECT_EQ(entries(), (std::vector<Text>{u"Office", u"Home"}));
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(checked(IDC_CHKUSEPROXY));
    EXPECT_EQ(text(IDC_TXTSERVER), u"home.example");
    EXPECT_EQ(text(IDC_TXTPORT), u"3128");
    EXPECT_TRUE(checked(IDC_CHKUSECHACH));
    EXPECT_TRUE(checked(IDC_CHKUSEPASS));
    EXPECT_EQ(text(IDC_TXTUSER), u"bob");
    EXPECT_EQ(text(IDC_TXTPASS), u"pw");
    EXPECT_EQ(SendMessageW(item(IDC_TXTPASS), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_TRUE(enabled(IDC_TXTUSER));
    // Showing the profile changed every control, and still nothing is to apply.
    EXPECT_FALSE(enabled(IDC_CMDCANGE));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_TXTWWWC);
}

// The table of the window's fields names a control of the template for each proxy key: a check
// box for a flag, else a box with its caption beside it.
TEST_F(frmSetTest, EveryProxyKeyHasItsControlInTheTemplate) {
    open(twoProfiles, {u"Office", u"Home"}, 0);
    const auto className = [](HWND control) {
        wchar_t name[32] = {};
        GetClassNameW(control, name, static_cast<int>(std::size(name)));
        return std::wstring(name);
    };
    for (std::size_t k = 0; k < core::proxyKeys.size(); ++k) {
        SCOPED_TRACE(std::string(core::proxyKeys[k].key));
        const ui::win32::FieldControl& field = ui::win32::fieldControls[k];
        HWND control = item(field.control);
        ASSERT_NE(control, nullptr);
        if (core::proxyKeys[k].kind == core::ValueKind::Flag) {
            EXPECT_EQ(className(control), L"Button");
            EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
        } else {
            EXPECT_EQ(className(control), L"Edit");
            ASSERT_NE(item(field.caption), nullptr);
            EXPECT_EQ(className(item(field.caption)), L"Static");
        }
    }
}

TEST_F(frmSetTest, OpensWithoutProfilesOnlyForAddingThem) {
    open("", {}, -1);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(text(IDC_TXTWWWC), u"");
    EXPECT_EQ(text(IDC_TXTPORT), u"0");
    for (int id :
         {IDC_CBOSETNAME, IDC_CHKUSEPROXY, IDC_TXTSERVER, IDC_TXTPORT, IDC_CHKUSECHACH,
          IDC_CHKUSEPASS, IDC_TXTUSER, IDC_TXTPASS, IDC_LBL_1_1, IDC_LBL_1_4, IDC_CMDCANGE})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {IDC_TXTWWWC, IDC_CMDREF, IDC_CMDMENU, IDC_CMDOK, IDC_CMDCANCEL})
        EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(frmSetTest, TheProxyBoxRulesBothGroupsAndTheAuthenticationBoxItsOwn) {
    open(twoProfiles, {u"Office", u"Home"}, 1);
    struct Step {
        int click;
        bool proxyGroup, authGroup, authChecked;
    };
    const Step steps[] = {
        {IDC_CHKUSEPROXY, false, false, true}, // cleared: both groups off, the box keeps its tick
        {IDC_CHKUSEPROXY, true, true, true},   // set again: the authentication group comes back
        {IDC_CHKUSEPASS, true, false, false},
        {IDC_CHKUSEPASS, true, true, true},
    };
    for (const Step& step : steps) {
        click(step.click);
        EXPECT_EQ(enabled(IDC_TXTSERVER), step.proxyGroup) << step.click;
        EXPECT_EQ(enabled(IDC_LBL_1_2), step.proxyGroup) << step.click;
        EXPECT_EQ(enabled(IDC_CHKUSEPASS), step.proxyGroup) << step.click;
        EXPECT_EQ(enabled(IDC_TXTPASS), step.authGroup) << step.click;
        EXPECT_EQ(enabled(IDC_LBL_1_3), step.authGroup) << step.click;
        EXPECT_EQ(checked(IDC_CHKUSEPASS), step.authChecked) << step.click;
        EXPECT_TRUE(enabled(IDC_CMDCANGE));
    }
}

TEST_F(frmSetTest, EditsFollowTheirProfileAndApplyWritesThemAll) {
    open(twoProfiles, {u"Office", u"Home"}, 0);
    choose(1);
    EXPECT_FALSE(enabled(IDC_CMDCANGE)) << "choosing is no edit";
    choose(0);
    type(IDC_TXTSERVER, u"edited.example");
    EXPECT_TRUE(enabled(IDC_CMDCANGE));
    choose(1);
    EXPECT_EQ(text(IDC_TXTSERVER), u"home.example");
    type(IDC_TXTUSER, u"carol");
    choose(0);
    EXPECT_EQ(text(IDC_TXTSERVER), u"edited.example");

    click(IDC_CMDCANGE);
    EXPECT_EQ(stored("PROFILE.0", "pServer"), "edited.example");
    EXPECT_EQ(stored("PROFILE.1", "pUser"), "carol");
    EXPECT_EQ(stored("PROFILE", "PROFILE.COUNT"), "1");
    EXPECT_FALSE(enabled(IDC_CMDCANGE));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, (std::vector<Text>{u"Office", u"Home"}));
    EXPECT_EQ(applied[0].second, 0);
    EXPECT_TRUE(IsWindow(window)) << "Apply leaves the window open";
}

TEST_F(frmSetTest, ThePortBoxTakesOnlyAPortAndAnEmptyOneIsZero) {
    open(twoProfiles, {u"Office", u"Home"}, 0);
    const std::pair<Text, Text> typed[] = {
        {u"80", u"80"},       {u"80a", u"80"},      {u"070", u"70"},
        {u"65535", u"65535"}, {u"65536", u"65535"}, {u"-1", u"65535"},
    };
    for (const auto& [input, shown] : typed) {
        type(IDC_TXTPORT, input);
        EXPECT_EQ(text(IDC_TXTPORT), shown) << std::string(input.begin(), input.end());
    }
    type(IDC_TXTPORT, u"");
    // The list takes the focus before another entry can be chosen: the fields are stored.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_CBOSETNAME, CBN_SETFOCUS),
                 reinterpret_cast<LPARAM>(item(IDC_CBOSETNAME)));
    EXPECT_EQ(text(IDC_TXTPORT), u"0");
    click(IDC_CMDCANGE);
    EXPECT_EQ(stored("PROFILE.0", "pPort"), "0");
}

TEST_F(frmSetTest, DeleteAsksWithNoAsDefaultAndRenumbersOnApply) {
    const core::Bytes three = "[PROFILE]\r\nPROFILE.COUNT=2\r\nPROFILE.0=A\r\nPROFILE.1=B\r\n"
                              "PROFILE.2=C\r\nWWWC.INI=C:\\w\\wwwc.ini\r\n"
                              "[PROFILE.0]\r\npServer=a\r\n[PROFILE.1]\r\npServer=b\r\n"
                              "[PROFILE.2]\r\npServer=c\r\n";
    open(three, {u"A", u"B", u"C"}, 0);
    BoxScript boxes;
    boxes.press(IDNO);
    menu(IDM_PROFILEITEM_1);
    EXPECT_EQ(entries().size(), 3u) << "No deletes nothing";
    EXPECT_FALSE(enabled(IDC_CMDCANGE));

    boxes.press(IDYES);
    menu(IDM_PROFILEITEM_1);
    const auto seen = boxes.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, u"Marovin For WWWC");
    EXPECT_EQ(seen[1].text, u"A を削除してもいいですか？");
    EXPECT_EQ(seen[1].defaultButton, IDNO);
    EXPECT_EQ(entries(), (std::vector<Text>{u"B", u"C"}));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(text(IDC_TXTSERVER), u"b");
    EXPECT_TRUE(enabled(IDC_CMDCANGE));

    click(IDC_CMDCANGE);
    EXPECT_EQ(folder.read("trelvy.ini"),
              "[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=B\r\nPROFILE.1=C\r\n"
              "WWWC.INI=C:\\w\\wwwc.ini\r\n"
              "[PROFILE.0]\r\npServer=b\r\nProxy=0\r\npPort=0\r\npNoCache=0\r\npUsePass=0\r\n"
              "pUser=\r\npPass=\r\n"
              "[PROFILE.1]\r\npServer=c\r\nProxy=0\r\npPort=0\r\npNoCache=0\r\npUsePass=0\r\n"
              "pUser=\r\npPass=\r\n");
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST_F(frmSetTest, DeletingTheOnlyProfileLeavesTheWindowWithoutProfiles) {
    open("[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Only\r\nWWWC.INI=x\r\n"
         "[PROFILE.0]\r\nProxy=1\r\npServer=s\r\npUsePass=1\r\npUser=u\r\n",
         {u"Only"}, 0);
    BoxScript boxes;
    boxes.press(IDYES);
    menu(IDM_PROFILEITEM_1);
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(checked(IDC_CHKUSEPROXY));
    EXPECT_FALSE(checked(IDC_CHKUSEPASS));
    EXPECT_EQ(text(IDC_TXTSERVER), u"");
    EXPECT_EQ(text(IDC_TXTUSER), u"");
    for (int id : {IDC_CBOSETNAME, IDC_CHKUSEPROXY, IDC_TXTSERVER, IDC_TXTUSER})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(IDC_CMDCANGE));
    click(IDC_CMDCANGE);
    EXPECT_EQ(stored("PROFILE", "PROFILE.COUNT"), "-1");
    EXPECT_EQ(stored("PROFILE", "PROFILE.0"), std::nullopt);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].first.empty());
    EXPECT_EQ(applied[0].second, -1);
}

TEST_F(frmSetTest, AddAndRenameTakeTheInputBoxsAnswer) {
    open(twoProfiles, {u"Office", u"Home"}, 0);
    BoxScript boxes;
    boxes.type(IDC_INPUTTEXT, u"", IDC_INPUTCANCEL);
    menu(IDM_PROFILEITEM_3);
    EXPECT_EQ(entries().size(), 2u) << "a cancelled add adds nothing";
    EXPECT_FALSE(enabled(IDC_CMDCANGE));

    boxes.type(IDC_INPUTTEXT, u"会社");
    menu(IDM_PROFILEITEM_3);
    EXPECT_EQ(entries(), (std::vector<Text>{u"Office", u"Home", u"会社"}));
    EXPECT_EQ(selected(), 2);
    EXPECT_FALSE(checked(IDC_CHKUSEPROXY));
    EXPECT_EQ(text(IDC_TXTPORT), u"0");
    EXPECT_FALSE(enabled(IDC_TXTSERVER));
    EXPECT_TRUE(enabled(IDC_CMDCANGE));

    choose(0);
    boxes.type(IDC_INPUTTEXT, u"Work");
    menu(IDM_PROFILEITEM_0);
    EXPECT_EQ(entries(), (std::vector<Text>{u"Work", u"Home", u"会社"}));

    const auto seen = boxes.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].title, u"追加");
    EXPECT_EQ(seen[1].text, u"設定名を記入してください。");
    EXPECT_EQ(seen[1].field, u"");
    EXPECT_EQ(seen[2].title, u"名前の変更");
    EXPECT_EQ(seen[2].text, u"変更後の設定名を記入してください。");
    EXPECT_EQ(seen[2].field, u"Office") << "the rename box starts on the name";

    click(IDC_CMDCANGE);
    EXPECT_EQ(stored("PROFILE", "PROFILE.0"), "Work");
    // The name in trelvy.ini's code page, here Japanese Windows' CP932.
    EXPECT_EQ(stored("PROFILE", "PROFILE.2"), "\x89\xef\x8e\xd0");
    EXPECT_EQ(stored("PROFILE", "PROFILE.COUNT"), "2");
    EXPECT_EQ(boxes.unexpected(), 0);
}

// WWWC's [PROXY] as a Japanese WWWC keeps it, in CP932: ソ ends in the byte of a backslash.
const core::Bytes japaneseWwwcIni = "; WWWC\r\n[PROXY]\r\nProxy=1\r\n"
                                    "pServer=\x83\x76\x83\x8d\x83\x4c\x83\x56.example\r\n"
                                    "pPort=8080\r\npNoCache=1\r\npUsePass=1\r\n"
                                    "pUser=\x93\xfa\x96\x7b\x8c\xea\x83\x86\x81\x5b\x83\x55\x81\x5b"
                                    "\r\npPass=\x94\xe9\x96\xa7\x83\x5c\r\n";

// twoProfiles with WWWC.INI naming this path.
core::Bytes twoProfilesWith(const core::Bytes& wwwcIni) {
    core::Bytes file = twoProfiles;
    const std::string key = "WWWC.INI=";
    const std::size_t at = file.find(key) + key.size();
    file.replace(at, file.find("\r\n", at) - at, wwwcIni);
    return file;
}

// WWWC's values come over as WWWC reads them (CP932 here) and go into trelvy.ini in its own code
// page on Apply, whichever that is.
TEST_F(frmSetTest, AddFromCurrentSettingsTakesWwwcsValuesIntoANewProfile) {
    const struct {
        unsigned codePage; // trelvy.ini's
        core::Bytes name;  // 現在 as trelvy.ini stores it
        core::Bytes proxy; // プロキシ
        core::Bytes user;  // 日本語ユーザー
        core::Bytes pass;  // 秘密ソ
    } cases[] = {
        {932, "\x8c\xbb\x8d\xdd", "\x83\x76\x83\x8d\x83\x4c\x83\x56",
         "\x93\xfa\x96\x7b\x8c\xea\x83\x86\x81\x5b\x83\x55\x81\x5b", "\x94\xe9\x96\xa7\x83\x5c"},
        {65001, "\xe7\x8f\xbe\xe5\x9c\xa8", "\xe3\x83\x97\xe3\x83\xad\xe3\x82\xad\xe3\x82\xb7",
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\xa6\xe3\x83\xbc\xe3\x82\xb6\xe3\x83\xbc",
         "\xe7\xa7\x98\xe5\xaf\x86\xe3\x82\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        codePage = platform::win32::codePage(c.codePage);
        const core::Path wwwcIni = folder.write("wwwc.ini", japaneseWwwcIni);
        open(twoProfilesWith(wwwcIni.string()), {u"Office", u"Home"}, 0);
        const core::Bytes before = folder.read("trelvy.ini");
        BoxScript boxes;
        boxes.type(IDC_INPUTTEXT, u"現在");
        menu(IDM_PROFILEITEM_4);
        const auto seen = boxes.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, u"追加");
        EXPECT_EQ(seen[0].text, u"設定名を記入してください。");
        EXPECT_EQ(seen[0].field, u"");

        EXPECT_EQ(entries(), (std::vector<Text>{u"Office", u"Home", u"現在"}));
        EXPECT_EQ(selected(), 2);
        EXPECT_TRUE(checked(IDC_CHKUSEPROXY));
        EXPECT_EQ(text(IDC_TXTSERVER), u"プロキシ.example");
        EXPECT_EQ(text(IDC_TXTPORT), u"8080");
        EXPECT_TRUE(checked(IDC_CHKUSECHACH));
        EXPECT_TRUE(checked(IDC_CHKUSEPASS));
        EXPECT_EQ(text(IDC_TXTUSER), u"日本語ユーザー");
        EXPECT_EQ(text(IDC_TXTPASS), u"秘密ソ");
        EXPECT_TRUE(enabled(IDC_TXTUSER));
        EXPECT_TRUE(enabled(IDC_CMDCANGE));
        EXPECT_EQ(folder.read("trelvy.ini"), before) << "saved on Apply only";

        click(IDC_CMDCANGE);
        EXPECT_EQ(stored("PROFILE", "PROFILE.COUNT"), "2");
        EXPECT_EQ(stored("PROFILE", "PROFILE.2"), c.name);
        const std::pair<const char*, core::Bytes> values[] = {
            {"Proxy", "1"},    {"pServer", c.proxy + ".example"},
            {"pPort", "8080"}, {"pNoCache", "1"},
            {"pUsePass", "1"}, {"pUser", c.user},
            {"pPass", c.pass}};
        for (const auto& [key, value] : values)
            EXPECT_EQ(stored("PROFILE.2", key), value) << key;
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_EQ(applied[0].first, (std::vector<Text>{u"Office", u"Home", u"現在"}));
        EXPECT_EQ(folder.read("wwwc.ini"), japaneseWwwcIni);
        EXPECT_EQ(boxes.unexpected(), 0);
        applied.clear();
        DestroyWindow(window);
    }
}

// Without WWWC's file there is nothing to take in: the switch's message, and no name is asked;
// with it, a name is taken as 追加(A)... takes it.
TEST_F(frmSetTest, AddFromCurrentSettingsNeedsWwwcIniAndTakesNamesAsAddDoes) {
    const core::Path wwwcIni = folder.write("wwwc.ini", "[PROXY]\r\npServer=p\r\n");
    const struct {
        const char* name;
        core::Bytes wwwcPath; // empty: none stored
        Text answer;          // empty: the input box cancelled
        Text message;         // the one box shown instead of the input box
        std::vector<Text> after;
    } cases[] = {
        {"no file there",
         "C:\\wwwc\\wwwc.ini",
         {},
         core::joinLines(core::strings::Str3001, core::strings::Str3002),
         {u"Office", u"Home"}},
        {"no path stored", "", {}, Text(core::strings::Str3002), {u"Office", u"Home"}},
        {"a name another profile has",
         wwwcIni.string(),
         u"Office",
         {},
         {u"Office", u"Home", u"Office"}},
        {"cancelled", wwwcIni.string(), {}, {}, {u"Office", u"Home"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Bytes file = twoProfilesWith(c.wwwcPath);
        if (c.wwwcPath.empty())
            file.erase(file.find("WWWC.INI="), std::strlen("WWWC.INI=\r\n"));
        // 追加(A)... first where a name is asked, for what it does with the same answer.
        const bool asks = c.message.empty();
        for (const int itemId : asks ? std::vector<int>{IDM_PROFILEITEM_3, IDM_PROFILEITEM_4}
                                     : std::vector<int>{IDM_PROFILEITEM_4}) {
            SCOPED_TRACE(itemId);
            open(file, {u"Office", u"Home"}, 0);
            BoxScript boxes;
            if (asks)
                boxes.type(IDC_INPUTTEXT, c.answer, c.answer.empty() ? IDC_INPUTCANCEL : IDOK);
            else
                boxes.press(IDOK);
            menu(itemId);
            const auto seen = boxes.seen();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].text, asks ? Text(core::strings::Str4002) : c.message);
            EXPECT_EQ(entries(), c.after);
            EXPECT_EQ(enabled(IDC_CMDCANGE), c.after.size() == 3);
            EXPECT_EQ(boxes.unexpected(), 0);
            DestroyWindow(window);
        }
    }
}

TEST_F(frmSetTest, ApplyWithoutAPathAsksAndSavesWhateverTheAnswer) {
    open("[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=A\r\n", {u"A"}, 0);
    BoxScript boxes;
    boxes.press(IDNO);
    click(IDC_CMDCANGE);
    EXPECT_EQ(stored("PROFILE.0", "pPort"), "0") << "saved after No";
    EXPECT_EQ(stored("PROFILE", "WWWC.INI"), std::nullopt);

    // Yes runs the chooser: its path is stored at once, then the profiles.
    boxes.press(IDYES);
    dialogs.answers.push_back(u"D:\\Programs\\WWWC\\wwwc.ini");
    type(IDC_TXTSERVER, u"s");
    click(IDC_CMDCANGE);
    EXPECT_EQ(text(IDC_TXTWWWC), u"D:\\Programs\\WWWC\\wwwc.ini");
    EXPECT_EQ(stored("PROFILE", "WWWC.INI"), "D:\\Programs\\WWWC\\wwwc.ini");
    EXPECT_EQ(stored("PROFILE.0", "pServer"), "s");

    const auto seen = boxes.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, u"wwwc.ini ファイルのパスを設定してください。");
    EXPECT_EQ(seen[0].defaultButton, IDYES);

    // What the chooser handed to the dialog.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const core::OpenFileNameRecord& ofn = dialogs.shown[0];
    EXPECT_EQ(ofn.lpstrFilter, Text(u"wwwc.ini\0wwwc.ini\0\0", 19));
    EXPECT_EQ(ofn.lpstrFile, u"wwwc.ini" + Text(246, u' ') + u'\0');
    EXPECT_EQ(ofn.nMaxFile, 255);
    EXPECT_EQ(ofn.lpstrTitle, u"wwwc.ini の選択");
    EXPECT_EQ(ofn.hwndOwner, static_cast<core::WindowId>(reinterpret_cast<INT_PTR>(window)));
}

TEST_F(frmSetTest, TheChooserAsksAgainAfterACancelUntilNo) {
    open(twoProfiles, {u"Office", u"Home"}, 0);
    const core::Bytes before = folder.read("trelvy.ini");
    BoxScript boxes;
    dialogs.answers = {std::nullopt, std::nullopt};
    boxes.press(IDYES);
    boxes.press(IDNO);
    click(IDC_CMDREF);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].lpstrFile.substr(0, 9), u"wwwc.ini ");
    EXPECT_EQ(folder.read("trelvy.ini"), before);
    EXPECT_EQ(text(IDC_TXTWWWC), u"C:\\wwwc\\wwwc.ini");
    const auto seen = boxes.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, u"wwwc.ini ファイルのパスを設定してください。");
}

TEST_F(frmSetTest, CancelDropsTheEditsButNotAChosenPath) {
    open(twoProfiles, {u"Office", u"Home"}, 0);
    dialogs.answers.push_back(u"E:\\wwwc.ini");
    click(IDC_CMDREF);
    type(IDC_TXTSERVER, u"dropped");
    click(IDC_CMDCANCEL);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(stored("PROFILE", "WWWC.INI"), "E:\\wwwc.ini");
    EXPECT_EQ(stored("PROFILE.0", "pServer"), "proxy.example");
    EXPECT_TRUE(applied.empty());
}

TEST_F(frmSetTest, OkAppliesAndClosesButAFailedSaveKeepsTheWindow) {
    open(twoProfiles, {u"Office", u"Home"}, 1);
    // A read-only file is not written, as Windows refuses it.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    type(IDC_TXTSERVER, u"new");
    BoxScript boxes;
    boxes.press(IDOK);
    click(IDC_CMDOK);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(enabled(IDC_CMDCANGE));
    auto seen = boxes.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, u"設定を保存できませんでした。\r\n" + path.u16string());
    EXPECT_TRUE(applied.empty());

    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    click(IDC_CMDOK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(stored("PROFILE.1", "pServer"), "new");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].second, 1);
}

// Two copies of the program with their settings windows open: the other copy's OK saved fromA
// after this window read the file; this window has fromB added and Home's server typed.
TEST_F(frmSetTest, AnotherCopysSaveIsAskedAboutAndEachAnswerDoesItsPart) {
    core::Bytes theirs = twoProfiles;
    theirs.replace(theirs.find("PROFILE.COUNT=1"), 15, "PROFILE.COUNT=2");
    theirs.insert(theirs.find("WWWC.INI="), "PROFILE.2=fromA\r\n");
    const struct {
        const char* name;
        int button;
        std::vector<Text> listed; // in the window afterwards, or in the file when it closed
    } cases[] = {
        {"Yes overwrites", IDYES, {u"Office", u"Home", u"fromB"}},
        {"No reads the file again", IDNO, {u"Office", u"Home", u"fromA"}},
        {"Cancel goes back", IDCANCEL, {u"Office", u"Home", u"fromB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        applied.clear();
        open(twoProfiles, {u"Office", u"Home"}, 0);
        BoxScript boxes;
        boxes.type(IDC_INPUTTEXT, u"fromB");
        menu(IDM_PROFILEITEM_3);
        choose(1);
        type(IDC_TXTSERVER, u"mine.example");
        folder.write("trelvy.ini", theirs);
        const core::Bytes saved = folder.read("trelvy.ini");

        boxes.press(c.button);
        click(IDC_CMDOK);
        const auto seen = boxes.seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].text, u"設定ファイルがほかで変更されています。\r\n" + path.u16string() +
                                    u"\r\nこの画面の設定で上書きしますか？\r\nいいえ "
                                    u"を選択すると、設定ファイルを読み直し、この画面での変更は破棄"
                                    u"されます。");
        EXPECT_EQ(seen[1].defaultButton, IDCANCEL) << "Enter alone loses nothing";
        EXPECT_EQ(boxes.unexpected(), 0);

        if (c.button == IDYES) {
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(stored("PROFILE", "PROFILE.2"), "fromB");
            EXPECT_EQ(stored("PROFILE.1", "pServer"), "mine.example");
            ASSERT_EQ(applied.size(), 1u);
            EXPECT_EQ(applied[0].first, c.listed);
            continue;
        }
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(entries(), c.listed);
        EXPECT_EQ(selected(), 1) << "Home stays chosen";
        if (c.button == IDCANCEL) {
            EXPECT_EQ(folder.read("trelvy.ini"), saved);
            EXPECT_EQ(text(IDC_TXTSERVER), u"mine.example");
            EXPECT_TRUE(enabled(IDC_CMDCANGE));
            EXPECT_TRUE(applied.empty());
            click(IDC_CMDCANCEL);
            continue;
        }
        // Read again: this window's edits are gone, the main window lists the file's profiles,
        // and fromB added once more is saved beside fromA without a question.
        EXPECT_EQ(folder.read("trelvy.ini"), saved);
        EXPECT_EQ(text(IDC_TXTSERVER), u"home.example");
        EXPECT_FALSE(enabled(IDC_CMDCANGE));
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_EQ(applied[0], (std::pair<std::vector<Text>, int>{c.listed, 1}));
        boxes.type(IDC_INPUTTEXT, u"fromB");
        menu(IDM_PROFILEITEM_3);
        click(IDC_CMDOK);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(stored("PROFILE", "PROFILE.2"), "fromA");
        EXPECT_EQ(stored("PROFILE", "PROFILE.3"), "fromB");
        EXPECT_EQ(boxes.seen().size(), 3u);
    }
}

TEST_F(frmSetTest, TheChoosersOwnWriteIsNoOtherCopysChange) {
    open(twoProfiles, {u"Office", u"Home"}, 0);
    dialogs.answers.push_back(u"E:\\wwwc.ini");
    click(IDC_CMDREF);
    BoxScript boxes;
    boxes.type(IDC_INPUTTEXT, u"fromB");
    menu(IDM_PROFILEITEM_3);
    click(IDC_CMDOK);
    EXPECT_FALSE(IsWindow(window)) << "saved without a question";
    EXPECT_EQ(stored("PROFILE", "PROFILE.2"), "fromB");
    EXPECT_EQ(stored("PROFILE", "WWWC.INI"), "E:\\wwwc.ini");
    EXPECT_EQ(boxes.unexpected(), 0);
}

// A server, user or password goes into trelvy.ini and, on a switch, into wwwc.ini: what either
// code page cannot hold, or more than a read returns, is refused as it is typed or pasted, with
// a beep, and the box keeps what it had.
TEST_F(frmSetTest, TheTextBoxesRefuseWhatTheirCodePagesCannotHold) {
    const Text unfit = u"proxy\u00e4\u00f6\u20ac.example";
    struct Case {
        const char* name;
        int box;
        std::function<void(HWND)> edit;
        Text kept;
    };
    const auto typing = [](Text text) {
        return [text](HWND box) {
            for (const char16_t c : text)
                SendMessageW(box, WM_CHAR, c, 0);
        };
    };
    const auto replacing = [](Text text) {
        return [text](HWND box) {
            SendMessageW(box, EM_SETSEL, 0, -1);
            SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        };
    };
    const auto pasting = [](Text text) {
        return [text](HWND box) {
            ASSERT_TRUE(OpenClipboard(box));
            EmptyClipboard();
            const std::size_t size = (text.size() + 1) * sizeof(char16_t);
            HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
            std::memcpy(GlobalLock(memory), text.c_str(), size);
            GlobalUnlock(memory);
            SetClipboardData(CF_UNICODETEXT, memory);
            CloseClipboard();
            SendMessageW(box, EM_SETSEL, 0, -1);
            SendMessageW(box, WM_PASTE, 0, 0);
        };
    };
    const Case cases[] = {
        {"ä typed into the server", IDC_TXTSERVER, typing(u"x\u00e4"), u"proxy.examplex"},
        {"ä € replacing the server", IDC_TXTSERVER, replacing(unfit), u"proxy.example"},
        {"ä € pasted into the password", IDC_TXTPASS, pasting(unfit), u"secret"},
        {"1,024 bytes pasted into the user", IDC_TXTUSER, pasting(Text(512, u'長')), u"alice"},
        {"1,023 bytes are taken", IDC_TXTUSER, replacing(Text(511, u'長') + u"a"),
         Text(511, u'長') + u"a"},
        {"a line loses its break", IDC_TXTSERVER, replacing(u"new.example\r\n"), u"new.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(twoProfiles, {u"Office", u"Home"}, 0);
        SetFocus(item(c.box));
        SendMessageW(item(c.box), EM_SETSEL, 13, 13);
        c.edit(item(c.box));
        EXPECT_EQ(ui::win32::controlText(item(c.box)), c.kept);
        EXPECT_EQ(enabled(IDC_CMDCANGE),
                  c.kept != u"proxy.example" && c.kept != u"secret" && c.kept != u"alice")
            << "a refused edit is no edit";
        DestroyWindow(window);
    }
}

// A trelvy.ini from Linux is UTF-8, WWWC's file stays in CP932: a name may hold anything, a
// value only what both hold. A value from the file that CP932 cannot hold can be put right,
// and until it is, Apply names it and saves nothing.
TEST_F(frmSetTest, FromAUtf8FileNamesTakeAnyCharacterAndValuesOnlyWwwcs) {
    codePage = platform::win32::codePage(65001);
    core::Bytes file = twoProfiles;
    file.replace(file.find("pUser=bob"), 9, "pUser=\xC3\xA9\xC4\x81"); // éā: CP932 has neither
    open(file, {u"Office", u"Home"}, 0);
    const core::Bytes before = folder.read("trelvy.ini");

    BoxScript boxes;
    boxes.paste(IDC_INPUTTEXT, u"office\u00e4\u20ac", IDC_INPUTOK);
    menu(IDM_PROFILEITEM_3);
    EXPECT_EQ(entries().back(), u"office\u00e4\u20ac");
    choose(0);
    SendMessageW(item(IDC_TXTSERVER), WM_CHAR, u'\u00e4', 0);
    EXPECT_EQ(text(IDC_TXTSERVER), u"proxy.example") << "WWWC's CP932 has no ä";

    choose(1);
    EXPECT_EQ(text(IDC_TXTUSER), u"\u00e9\u0101");
    SendMessageW(item(IDC_TXTUSER), EM_SETSEL, 2, 2);
    SendMessageW(item(IDC_TXTUSER), WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(text(IDC_TXTUSER), u"\u00e9") << "an edit of a text that cannot be stored is taken";
    boxes.press(IDOK);
    click(IDC_CMDCANGE);
    EXPECT_EQ(folder.read("trelvy.ini"), before);
    EXPECT_EQ(selected(), 1) << "the profile that holds it is shown";
    auto seen = boxes.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text,
              u"設定「Home」のユーザに、文字コード CP932 で保存できない文字があります。");
    EXPECT_TRUE(enabled(IDC_CMDCANGE));

    // Put right: the file stays UTF-8, names and values alike.
    type(IDC_TXTUSER, u"bob");
    click(IDC_CMDCANGE);
    EXPECT_FALSE(enabled(IDC_CMDCANGE));
    EXPECT_EQ(stored("PROFILE", "PROFILE.2"), "office\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(stored("PROFILE.1", "pUser"), "bob");
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST_F(frmSetTest, EnterPressesOkEscapeCancelsAndTheTabOrderIsTheTables) {
    open(twoProfiles, {u"Office", u"Home"}, 1);
    // Every control enabled: the tab stops in the layout table's order.
    const int order[] = {IDC_TXTWWWC,     IDC_CMDREF,    IDC_CBOSETNAME, IDC_CMDMENU,
                         IDC_CHKUSEPROXY, IDC_TXTSERVER, IDC_TXTPORT,    IDC_CHKUSECHACH,
                         IDC_CHKUSEPASS,  IDC_TXTUSER,   IDC_TXTPASS,    IDC_CMDOK,
                         IDC_CMDCANCEL};
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(window, item(order[i - 1]), FALSE)), order[i])
            << order[i - 1];
    // Apply is a tab stop too once enabled.
    type(IDC_TXTSERVER, u"typed");
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(window, item(IDC_CMDCANCEL), FALSE)), IDC_CMDCANGE);

    // Typing a path changes nothing.
    type(IDC_TXTWWWC, u"D:\\typed.ini");
    MSG escape{item(IDC_TXTSERVER), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(window, &escape));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(stored("PROFILE.1", "pServer"), "home.example");
    EXPECT_EQ(stored("PROFILE", "WWWC.INI"), "C:\\wwwc\\wwwc.ini");

    open(twoProfiles, {u"Office", u"Home"}, 1);
    type(IDC_TXTSERVER, u"entered");
    MSG enter{item(IDC_TXTSERVER), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(window, &enter));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(stored("PROFILE.1", "pServer"), "entered");

    // The close box is Cancel.
    open(twoProfiles, {u"Office", u"Home"}, 1);
    SendMessageW(window, WM_CLOSE, 0, 0);
    MSG posted;
    while (PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&posted);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(applied.size(), 1u);
}

// The pop-up menu, answered from a second thread by the keys a user would press, and what it
// showed.
struct MenuSeen {
    bool shown = false;
    bool renameGreyed = false;
    bool deleteGreyed = false;
    POINT corner{};
};

class MenuKeys {
public:
    explicit MenuKeys(std::vector<WPARAM> keys) : m_thread(GetCurrentThreadId()) {
        m_worker = std::thread([this, keys] {
            HWND menu = nullptr;
            for (int i = 0; i < 500 && !menu && !m_closed; ++i) {
                EnumThreadWindows(
                    m_thread,
                    [](HWND window, LPARAM param) -> BOOL {
                        wchar_t name[16] = {};
                        GetClassNameW(window, name, 16);
                        if (std::wstring(name) == L"#32768" && IsWindowVisible(window)) {
                            *reinterpret_cast<HWND*>(param) = window;
                            return FALSE;
                        }
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&menu));
                Sleep(10);
            }
            if (!menu)
                return;
            HMENU items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
            seen.renameGreyed =
                (GetMenuState(items, IDM_PROFILEITEM_0, MF_BYCOMMAND) & MF_GRAYED) != 0;
            seen.deleteGreyed =
                (GetMenuState(items, IDM_PROFILEITEM_1, MF_BYCOMMAND) & MF_GRAYED) != 0;
            RECT place{};
            GetWindowRect(menu, &place);
            seen.corner = {place.left, place.top};
            for (WPARAM key : keys)
                PostMessageW(menu, WM_KEYDOWN, key, 0);
            seen.shown = true;
        });
    }
    // What the menu showed, once it has closed.
    MenuSeen closed() {
        m_closed = true;
        m_worker.join();
        return seen;
    }
    ~MenuKeys() {
        if (m_worker.joinable())
            closed();
    }

private:
    DWORD m_thread;
    std::atomic<bool> m_closed{false};
    MenuSeen seen;
    std::thread m_worker;
};

// Clicks the menu button and answers the menu with keys. Another program's window that comes
// to the front closes a pop-up menu at once (the tests run side by side): then it is tried
// again.
MenuSeen popUp(HWND window, std::vector<WPARAM> keys) {
    MenuSeen seen;
    for (int attempt = 0; attempt < 3 && !seen.shown; ++attempt) {
        MenuKeys answer(keys);
        SendMessageW(GetDlgItem(window, IDC_CMDMENU), BM_CLICK, 0, 0);
        seen = answer.closed();
    }
    return seen;
}

TEST_F(frmSetTest, TheMenuOpensAtTheButtonsCornerAfterStoringTheFields) {
    open(twoProfiles, {u"Office", u"Home"}, 1);
    type(IDC_TXTPORT, u"");
    const MenuSeen seen = popUp(window, {VK_ESCAPE});
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.renameGreyed);
    RECT button{};
    GetWindowRect(item(IDC_CMDMENU), &button);
    EXPECT_EQ(seen.corner.x, button.right);
    EXPECT_EQ(seen.corner.y, button.top);
    // Dismissed: the fields were stored, the empty port became 0.
    EXPECT_EQ(text(IDC_TXTPORT), u"0");
    EXPECT_EQ(entries().size(), 2u);

    // The last item, Add, chosen with the keys: its input box follows.
    type(IDC_TXTUSER, u"kept");
    BoxScript boxes;
    boxes.type(IDC_INPUTTEXT, u"Third");
    ASSERT_TRUE(popUp(window, {VK_UP, VK_RETURN}).shown);
    EXPECT_EQ(entries(), (std::vector<Text>{u"Office", u"Home", u"Third"}));
    choose(1);
    EXPECT_EQ(text(IDC_TXTUSER), u"kept") << "the edits went into Home before the menu opened";
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST_F(frmSetTest, WithoutProfilesTheMenuOffersOnlyAdd) {
    open("", {}, -1);
    const MenuSeen seen = popUp(window, {VK_ESCAPE});
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.renameGreyed);
    EXPECT_TRUE(seen.deleteGreyed);
}

} // namespace
