#include "core/SettingsCommands.h"
#include "core/CommandLineRun.h"
#include "core/ProfileStore.h"
#include "core/SettingsMessages.h"
#include "core/StringTable.h"
#include "core/support/InstantClock.h"
#include "core/support/SystemFiles.h"
#include "core/support/TempFolder.h"

#include <array>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using core::SettingsCommands;
using core::Text;
using core::TextView;
using Applied = SettingsCommands::Applied;
using Change = SettingsCommands::ListChange;
using Kind = Change::Kind;
namespace box = core::box;
namespace str = core::strings;

Text ascii(const std::string& text) {
    return Text(text.begin(), text.end());
}

// What a scripted window was asked, in order, with its answers given in advance.
class ScriptedWindow : public core::SettingsWindow {
public:
    std::vector<Text> log;
    std::deque<int> answers;
    std::deque<Text> typed;  // input boxes' answers
    std::deque<Text> chosen; // the chooser's answers

    Text inputBox(TextView prompt, TextView title, TextView text) override {
        log.push_back(u"input " + Text(prompt) + u"|" + Text(title) + u"|" + Text(text));
        return next(typed);
    }
    int messageBox(TextView text, int style) override {
        log.push_back(u"box " + ascii(std::to_string(style)) + u" " + Text(text));
        if (answers.empty()) {
            ADD_FAILURE() << "a box nobody expected";
            return box::answerCancel;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    Text chooseWwwcIni(TextView path) override {
        log.push_back(u"choose " + Text(path));
        return next(chosen);
    }
    void storeFields() override { log.push_back(u"store"); }
    void showEntry(int index) override { log.push_back(u"show " + ascii(std::to_string(index))); }
    void showWwwcIniPath(TextView path) override { log.push_back(u"path " + Text(path)); }
    void showApply() override { log.push_back(u"apply button"); }
    // wwwc.ini as a switch would find it: nothing unless a test lays one.
    std::optional<core::Path> wwwcFile;
    std::optional<core::Path> findWwwcIni(TextView stored) override {
        log.push_back(u"find " + Text(stored));
        return wwwcFile;
    }

private:
    static Text next(std::deque<Text>& queue) {
        if (queue.empty()) {
            ADD_FAILURE() << "an answer nobody gave";
            return {};
        }
        Text text = queue.front();
        queue.pop_front();
        return text;
    }
};

Text boxLine(int style, TextView text) {
    return u"box " + ascii(std::to_string(style)) + u" " + Text(text);
}

const core::Bytes twoProfiles = "[PROFILE]\nPROFILE.COUNT=1\nwwwc.ini=C:\\WWWC\\wwwc.ini\n"
                                "PROFILE.0=Office\nPROFILE.1=Home\n"
                                "[PROFILE.0]\npServer=proxy.example\npUser=Caf\xC3\xA9\n"
                                "[PROFILE.1]\npPort=8080\n";

enum class Command { Rename, Remove, Add, Apply, Ok, Choose };

struct Case {
    const char* name;
    Command command;
    std::vector<int> answers;
    std::vector<Text> typed;
    std::vector<Text> chosen;
    std::vector<Text> log;
    // What a list command changed, or what Apply came to (OK: Saved when the window closes).
    Change change;
    Applied applied = Applied::NotSaved;
    // The names of the working copy afterwards.
    std::vector<Text> names{u"Office", u"Home"};
    // A line trelvy.ini holds afterwards; empty: the file as it was opened.
    std::string fileHolds = {};
    // Before the command: no path stored, WWWC's code page lacking "é", another copy saving,
    // trelvy.ini's folder a plain file now.
    bool noPath = false;
    bool wwwcCp932 = false;
    bool otherSave = false;
    bool folderGone = false;
};

TEST(SettingsCommandsTest, EachCommandAsksWhatItMustAndLeavesWhatTheWindowShows) {
    const Text path = u"C:\\WWWC\\wwwc.ini";
    const Text notSaved = core::notSavedMessage(u"trelvy.ini");
    const Text changed = core::changedElsewhereMessage(u"trelvy.ini");
    const int ask = box::stop + box::yesNo;
    const int askAgain = box::information + box::yesNo;
    const int deleteStyle = box::yesNo + box::question + box::secondDefault;
    const Text renameBox = u"input " + Text(str::Str4001) + u"|" + Text(str::Str4003) + u"|Office";
    const Text addBox = u"input " + Text(str::Str4002) + u"|" + Text(str::Str4004) + u"|";
    const Text unfit =
        core::unfitFieldMessage({0, 5, {core::FieldProblem::Kind::Unfit, "CP932"}}, u"Office");
    const Case cases[] = {
        {"rename takes the box's name",
         Command::Rename,
         {},
         {u"Lab"},
         {},
         {renameBox},
         {Kind::Renamed, 0},
         Applied::NotSaved,
         {u"Lab", u"Home"}},
        {"a cancelled rename says nothing", Command::Rename, {}, {u""}, {}, {renameBox}, {}},
        {"a name with a line break is refused",
         Command::Rename,
         {box::answerOk},
         {u"a\nb"},
         {},
         {renameBox, boxLine(box::exclamation, str::NameHasLineBreak)},
         {}},
        {"delete asks with No first, and No keeps it",
         Command::Remove,
         {box::answerNo},
         {},
         {},
         {boxLine(deleteStyle, u"Office" + Text(str::Str3003))},
         {}},
        {"delete on Yes",
         Command::Remove,
         {box::answerYes},
         {},
         {},
         {boxLine(deleteStyle, u"Office" + Text(str::Str3003))},
         {Kind::Removed, 0},
         Applied::NotSaved,
         {u"Home"}},
        {"add stores the fields, then adds",
         Command::Add,
         {},
         {u"Lab"},
         {},
         {addBox, u"store"},
         {Kind::Added, 2},
         Applied::NotSaved,
         {u"Office", u"Home", u"Lab"}},
        {"a cancelled add stores nothing", Command::Add, {}, {u""}, {}, {addBox}, {}},
        {"Apply saves",
         Command::Apply,
         {},
         {},
         {},
         {u"store", u"apply button"},
         {},
         Applied::Saved,
         {u"Office", u"Home"},
         "pNoCache=0"},
        {"OK is Apply that closes",
         Command::Ok,
         {},
         {},
         {},
         {u"store", u"apply button"},
         {},
         Applied::Saved,
         {u"Office", u"Home"},
         "pNoCache=0"},
        {"without a path Apply asks, and No saves all the same",
         Command::Apply,
         {box::answerNo},
         {},
         {},
         {u"store", boxLine(ask, str::SetWwwcPath), u"apply button"},
         {},
         Applied::Saved,
         {u"Office", u"Home"},
         "pNoCache=0",
         true},
        {"without a path Yes opens the chooser before the save",
         Command::Apply,
         {box::answerYes},
         {},
         {u"D:\\wwwc.ini"},
         {u"store", boxLine(ask, str::SetWwwcPath), u"choose ", u"path D:\\wwwc.ini",
          u"apply button"},
         {},
         Applied::Saved,
         {u"Office", u"Home"},
         "WWWC.INI=D:\\wwwc.ini",
         true},
        {"a value WWWC cannot hold shows its profile and is not saved",
         Command::Apply,
         {box::answerOk},
         {},
         {},
         {u"store", u"show 0", boxLine(box::stop, unfit), u"apply button"},
         {},
         Applied::NotSaved,
         {u"Office", u"Home"},
         "",
         false,
         true},
        {"another copy's save: Cancel goes back",
         Command::Apply,
         {box::answerCancel},
         {},
         {},
         {u"store", boxLine(core::changedElsewhereStyle, changed), u"apply button"},
         {},
         Applied::NotSaved,
         {u"Office", u"Home"},
         "PROFILE.0=Other",
         false,
         false,
         true},
        {"another copy's save: Yes overwrites it",
         Command::Apply,
         {box::answerYes},
         {},
         {},
         {u"store", boxLine(core::changedElsewhereStyle, changed), u"apply button"},
         {},
         Applied::Saved,
         {u"Office", u"Home"},
         "PROFILE.0=Office",
         false,
         false,
         true},
        {"another copy's save: No reads it again",
         Command::Apply,
         {box::answerNo},
         {},
         {},
         {u"store", boxLine(core::changedElsewhereStyle, changed)},
         {},
         Applied::Reloaded,
         {u"Other"},
         "PROFILE.0=Other",
         false,
         false,
         true},
        {"a failed save says so",
         Command::Apply,
         {box::answerOk},
         {},
         {},
         {u"store", u"apply button", boxLine(box::stop, notSaved)},
         {},
         Applied::NotSaved,
         {u"Office", u"Home"},
         "",
         false,
         false,
         false,
         true},
        {"the chooser stores its path at once",
         Command::Choose,
         {},
         {},
         {u"D:\\wwwc.ini"},
         {u"choose " + path, u"path D:\\wwwc.ini"},
         {},
         Applied::NotSaved,
         {u"Office", u"Home"},
         "wwwc.ini=D:\\wwwc.ini"},
        {"the chooser asks again after a cancel, or a dialog that was not shown",
         Command::Choose,
         {box::answerYes, box::answerYes},
         {},
         {u"", Text(u"wwwc.ini   \0", 12), u"D:\\wwwc.ini"},
         {u"choose " + path, boxLine(askAgain, str::SetWwwcPath), u"choose " + path,
          boxLine(askAgain, str::SetWwwcPath), u"choose " + path, u"path D:\\wwwc.ini"},
         {},
         Applied::NotSaved,
         {u"Office", u"Home"},
         "wwwc.ini=D:\\wwwc.ini"},
        {"the chooser ends on No",
         Command::Choose,
         {box::answerNo},
         {},
         {u""},
         {u"choose " + path, boxLine(askAgain, str::SetWwwcPath)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SystemFileSystem files;
        InstantClock clock;
        core::IniStore store{files, clock};
        const core::CodePage utf8 = systemCodePage("UTF-8");
        const core::CodePage cp932 = systemCodePage("CP932");
        core::Bytes file = twoProfiles;
        if (c.noPath)
            file.erase(file.find("wwwc.ini="), std::string("wwwc.ini=C:\\WWWC\\wwwc.ini\n").size());
        folder.write("trelvy.ini", file);
        core::Path settingsPath = folder.path("trelvy.ini");
        const core::ProfileStore stored =
            core::ProfileStore::load(core::IniView(store, settingsPath, utf8));
        core::SettingsEdit edit({u"Office", u"Home"}, stored, 0, utf8, c.wwwcCp932 ? cp932 : utf8);
        if (c.otherSave)
            folder.write("trelvy.ini", "[PROFILE]\nPROFILE.COUNT=0\nwwwc.ini=C:\\WWWC\\wwwc.ini\n"
                                       "PROFILE.0=Other\n");
        if (c.folderGone) {
            folder.write("plain", "x");
            settingsPath = folder.path("plain") / "trelvy.ini";
        }
        store.clearCache();
        const core::Bytes before = folder.read("trelvy.ini");

        ScriptedWindow window;
        window.answers.assign(c.answers.begin(), c.answers.end());
        window.typed.assign(c.typed.begin(), c.typed.end());
        window.chosen.assign(c.chosen.begin(), c.chosen.end());
        SettingsCommands commands(edit, window, store, settingsPath, u"trelvy.ini",
                                  c.noPath ? Text() : path);
        Change change;
        Applied applied = Applied::NotSaved;
        switch (c.command) {
        // The list commands as the profile menu's items reach them.
        case Command::Rename:
            change = commands.profileMenuItem(0);
            break;
        case Command::Remove:
            change = commands.profileMenuItem(1);
            break;
        case Command::Add:
            change = commands.profileMenuItem(3);
            break;
        case Command::Apply:
            applied = commands.apply();
            break;
        case Command::Ok:
            applied =
                SettingsCommands::okCloses(commands.apply()) ? Applied::Saved : Applied::NotSaved;
            break;
        case Command::Choose:
            commands.choose();
            break;
        }
        EXPECT_EQ(window.log, c.log);
        EXPECT_TRUE(window.answers.empty() && window.typed.empty() && window.chosen.empty());
        EXPECT_EQ(change, c.change);
        EXPECT_EQ(applied, c.applied);
        std::vector<Text> names;
        for (const core::ProfileFields& profile : edit.profiles())
            names.push_back(profile.name);
        EXPECT_EQ(names, c.names);
        const core::Bytes after = folder.read("trelvy.ini");
        if (c.fileHolds.empty())
            EXPECT_EQ(after, before);
        else
            EXPECT_NE(after.find(c.fileHolds), std::string::npos) << after;
    }
}

TEST(SettingsCommandsTest, AFullListRefusesAddBeforeAskingForAName) {
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    const core::CodePage utf8 = systemCodePage("UTF-8");
    core::SettingsEdit edit(std::vector<Text>(core::maxProfiles, u"p"), core::ProfileStore(), 0,
                            utf8, utf8);
    ScriptedWindow window;
    window.answers = {box::answerOk};
    SettingsCommands commands(edit, window, store, "trelvy.ini", u"trelvy.ini", u"wwwc.ini");
    EXPECT_EQ(commands.add(), Change{});
    EXPECT_EQ(window.log,
              (std::vector<Text>{boxLine(
                  box::exclamation,
                  *core::refusalMessage({core::SettingsEdit::Refusal::TooMany, std::nullopt}))}));
    EXPECT_EQ(edit.size(), core::maxProfiles);
}

// 現在の設定から追加: WWWC's PROXY section, read in WWWC's code page, becomes a new profile of
// the working copy, asked for and refused as 追加 is; a value that cannot be stored is refused as
// a typed one would be. Nothing reaches trelvy.ini before Apply.
TEST(SettingsCommandsTest, AddCurrentTakesWwwcsValuesIntoANewProfile) {
    const Text addBox = u"input " + Text(str::Str4002) + u"|" + Text(str::Str4004) + u"|";
    const Text find = u"find C:\\WWWC\\wwwc.ini";
    const core::Bytes yamada = "[PROXY]\r\nProxy=1\r\npServer=proxy\r\npUsePass=1\r\n"
                               "pUser=\x8E\x52\x93\x63\r\n";
    using Values = std::array<Text, core::proxyKeys.size()>;
    const struct {
        const char* name;
        core::Bytes wwwcIni; // empty: no file there
        bool noPath;
        bool settingsCp1252; // trelvy.ini in CP1252, which cannot hold ① (else UTF-8)
        std::vector<Text> typed;
        std::vector<Text> log;
        Change change;
        Values values; // the new entry's, when one was added
    } cases[] = {
        {"WWWC's values, read in CP932, a missing key at its default",
         yamada,
         false,
         false,
         {u"山田"},
         {find, addBox, u"store"},
         {Kind::Added, 2},
         {u"1", u"proxy", u"0", u"0", u"1", u"山田", u""}},
        {"a cancelled name adds nothing", yamada, false, false, {u""}, {find, addBox}, {}, {}},
        {"no wwwc.ini there: the switch's message, no name asked",
         {},
         false,
         false,
         {},
         {find, boxLine(box::stop, core::joinLines(str::Str3001, str::Str3002))},
         {},
         {}},
        {"no path stored", yamada, true, false, {}, {boxLine(box::stop, str::Str3002)}, {}, {}},
        {"a value trelvy.ini's code page cannot hold is refused as typed",
         "[PROXY]\r\npServer=\x87\x40\r\n",
         false,
         true,
         {u"Lab"},
         {find, addBox, u"store", u"unfit server"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SystemFileSystem files;
        InstantClock clock;
        core::IniStore store{files, clock};
        const core::CodePage utf8 = systemCodePage("UTF-8");
        const core::CodePage cp932 = systemCodePage("CP932");
        const core::CodePage cp1252 = systemCodePage("CP1252");
        folder.write("trelvy.ini", twoProfiles);
        const core::Path settingsPath = folder.path("trelvy.ini");
        const core::ProfileStore stored =
            core::ProfileStore::load(core::IniView(store, settingsPath, utf8));
        core::SettingsEdit edit({u"Office", u"Home"}, stored, 0, c.settingsCp1252 ? cp1252 : utf8,
                                cp932);
        ScriptedWindow window;
        window.typed.assign(c.typed.begin(), c.typed.end());
        if (!c.wwwcIni.empty())
            window.wwwcFile = folder.write("wwwc.ini", c.wwwcIni);
        SettingsCommands commands(edit, window, store, settingsPath, u"trelvy.ini",
                                  c.noPath ? Text() : Text(u"C:\\WWWC\\wwwc.ini"));
        std::vector<Text> log = c.log;
        for (Text& line : log) {
            if (line == u"unfit server")
                line =
                    boxLine(box::exclamation,
                            core::unfitFieldMessage(
                                {2, 1, {core::FieldProblem::Kind::Unfit, cp1252.name()}}, u"Lab"));
            if (line.starts_with(u"box "))
                window.answers.push_back(box::answerOk);
        }
        EXPECT_EQ(commands.profileMenuItem(4), c.change);
        EXPECT_EQ(window.log, log);
        EXPECT_TRUE(window.answers.empty());
        if (c.change.kind == Kind::Added) {
            ASSERT_EQ(edit.size(), 3);
            EXPECT_EQ(edit.current(), 2);
            EXPECT_EQ(edit.profiles()[2].name, c.typed.front());
            EXPECT_EQ(edit.profiles()[2].values, c.values);
            EXPECT_TRUE(edit.applyEnabled());
        } else {
            EXPECT_EQ(edit.size(), 2);
        }
        EXPECT_EQ(folder.read("trelvy.ini"), twoProfiles);
    }
}

TEST(SettingsCommandsTest, TheProfileMenusSeparatorAndUnknownItemsDoNothing) {
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    const core::CodePage utf8 = systemCodePage("UTF-8");
    core::SettingsEdit edit({u"Office"}, core::ProfileStore(), 0, utf8, utf8);
    ScriptedWindow window;
    SettingsCommands commands(edit, window, store, "trelvy.ini", u"trelvy.ini", u"wwwc.ini");
    for (const int index : {2, 5, -1})
        EXPECT_EQ(commands.profileMenuItem(index), Change{}) << index;
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(edit.size(), 1);
}

} // namespace
