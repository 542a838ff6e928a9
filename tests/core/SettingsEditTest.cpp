#include "core/SettingsEdit.h"
#include "core/support/InstantClock.h"
#include "core/support/SystemFiles.h"
#include "core/support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using core::FieldProblem;
using core::SettingsEdit;
using core::Text;
using Refusal = SettingsEdit::Refusal;
using Status = SettingsEdit::ApplyOutcome::Status;
using Values = std::array<Text, core::proxyKeys.size()>;

const Values defaults{u"0", u"", u"0", u"0", u"0", u"", u""};

class SettingsEditTest : public ::testing::Test {
protected:
    // The window opened over what trelvy.ini holds, its list as the file names it.
    SettingsEdit open(const core::Bytes& file, int current = 0,
                      const core::CodePage* wwwc = nullptr) {
        folder.write("trelvy.ini", file);
        store.clearCache();
        const core::IniView view(store, path, settingsCodePage);
        const core::ProfileStore stored = core::ProfileStore::load(view);
        std::vector<Text> names;
        for (const core::Profile& profile : stored.profiles())
            names.push_back(settingsCodePage.decode(profile.name));
        return SettingsEdit(names, stored, current, settingsCodePage, wwwc ? *wwwc : utf8);
    }
    core::Bytes ini() const { return folder.read("trelvy.ini"); }

    TempFolder folder;
    const core::Path path = folder.path("trelvy.ini");
    SystemFileSystem files;
    InstantClock clock;
    core::IniStore store{files, clock};
    const core::CodePage utf8 = systemCodePage("UTF-8");
    const core::CodePage cp932 = systemCodePage("CP932");
    core::CodePage settingsCodePage = utf8;
};

const core::Bytes twoProfiles = "[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=Office\nPROFILE.1=Home\n"
                                "[PROFILE.0]\nProxy=5\npServer=proxy.example\npPort=8080\n"
                                "pUsePass=1\npUser=taro\npPass=\" p \"\n"
                                "[PROFILE.1]\npPort=-1\n";

TEST_F(SettingsEditTest, OpensOverTheListWithItsValuesAndAChosenEntry) {
    const SettingsEdit edit = open(twoProfiles);
    ASSERT_EQ(edit.size(), 2);
    EXPECT_EQ(edit.profiles()[0],
              (core::ProfileFields{
                  u"Office", {u"5", u"proxy.example", u"8080", u"0", u"1", u"taro", u" p "}}));
    EXPECT_EQ(edit.profiles()[1].values, (Values{u"0", u"", u"-1", u"0", u"0", u"", u""}));
    EXPECT_FALSE(edit.applyEnabled());

    // A chosen entry outside the list chooses the first; an empty list chooses none.
    const std::pair<int, int> chosenFor[] = {{1, 1}, {0, 0}, {-1, 0}, {2, 0}};
    for (const auto& [current, chosen] : chosenFor)
        EXPECT_EQ(open(twoProfiles, current).current(), chosen) << current;
    EXPECT_EQ(open("").current(), -1);

    // More names than the file holds profiles (the main window's list): defaults for the rest.
    folder.write("trelvy.ini", twoProfiles);
    const core::ProfileStore stored =
        core::ProfileStore::load(core::IniView(store, path, settingsCodePage));
    const SettingsEdit longer({u"a", u"b", u"c"}, stored, 2, utf8, utf8);
    EXPECT_EQ(longer.profiles()[2], (core::ProfileFields{u"c", defaults}));
}

TEST_F(SettingsEditTest, FieldsGoIntoTheChosenEntryAsTheFileWillHoldThem) {
    SettingsEdit edit = open(twoProfiles);
    const struct {
        Text useProxy, port;
        Text storedFlag, storedPort;
    } cases[] = {
        {u"1", u"8080", u"1", u"8080"},     {u"0", u"", u"0", u"0"},
        {u"1", u"-", u"1", u"0"},           {u"0", u"-1", u"0", u"-1"},
        {u"1", u"99999999999", u"1", u"0"}, {u"0", u"0000000000080", u"0", u"80"},
    };
    for (const auto& c : cases) {
        edit.select(1);
        edit.storeFields({c.useProxy, u"s", c.port, u"0", u"1", u"u", u"p"});
        EXPECT_EQ(edit.profiles()[1].values,
                  (Values{c.storedFlag, u"s", c.storedPort, u"0", u"1", u"u", u"p"}))
            << std::string(c.port.begin(), c.port.end());
    }
    EXPECT_EQ(edit.profiles()[0].values[1], u"proxy.example") << "the other entry is untouched";
    EXPECT_FALSE(edit.applyEnabled()) << "storing the boxes is not itself an edit";
    edit.edited();
    EXPECT_TRUE(edit.applyEnabled());
}

TEST_F(SettingsEditTest, ListCommandsRefuseWhatCannotBeStored) {
    settingsCodePage = cp932;
    const struct {
        Text name;
        Refusal refusal;
    } cases[] = {
        {u"", Refusal::Blank},
        {u"a\nb", Refusal::LineBreak},
        {u"a\r", Refusal::LineBreak},
        {Text(u"a\0b", 3), Refusal::LineBreak},
        {u"caf\u00e9 \U0001F600", Refusal::Unfit},
        {Text(1024, u'a'), Refusal::TooLong},
        {Text(511, u'\u4f1a') + u"a", Refusal::None},
        {Text(512, u'\u4f1a'), Refusal::TooLong},
    };
    for (const auto& c : cases) {
        SettingsEdit edit = open(twoProfiles, 1);
        const std::string name(c.name.begin(), c.name.end());
        const SettingsEdit::ListOutcome renamed = edit.rename(c.name);
        const SettingsEdit::ListOutcome added = edit.add(c.name);
        EXPECT_EQ(renamed.refusal, c.refusal) << name;
        EXPECT_EQ(added.refusal, c.refusal) << name;
        if (c.refusal == Refusal::Unfit || c.refusal == Refusal::TooLong) {
            EXPECT_EQ(renamed.problem,
                      (FieldProblem{c.refusal == Refusal::Unfit ? FieldProblem::Kind::Unfit
                                                                : FieldProblem::Kind::TooLong,
                                    cp932.name()}))
                << name;
        }
        const bool taken = c.refusal == Refusal::None;
        EXPECT_EQ(edit.size(), taken ? 3 : 2) << name;
        EXPECT_EQ(edit.profiles()[1].name, taken ? c.name : Text(u"Home")) << name;
        EXPECT_EQ(edit.current(), taken ? 2 : 1) << name;
        EXPECT_EQ(edit.applyEnabled(), taken) << name;
    }
}

TEST_F(SettingsEditTest, AddRenameAndRemoveChangeOnlyTheWorkingCopy) {
    SettingsEdit edit = open(twoProfiles, 1);
    ASSERT_EQ(edit.add(u"Lab").refusal, Refusal::None);
    EXPECT_EQ(edit.profiles()[2], (core::ProfileFields{u"Lab", defaults}));
    EXPECT_EQ(edit.current(), 2);

    edit.select(0);
    EXPECT_EQ(edit.remove().refusal, Refusal::None);
    EXPECT_EQ(edit.current(), 0) << "the first entry is chosen after a removal";
    EXPECT_EQ(edit.profiles()[0].name, u"Home");
    EXPECT_EQ(edit.profiles()[0].values[2], u"-1") << "values go with their profile";
    EXPECT_EQ(ini(), twoProfiles);

    edit.remove();
    edit.remove();
    EXPECT_EQ(edit.current(), -1);
    EXPECT_EQ(edit.remove().refusal, Refusal::NoEntry);
    EXPECT_EQ(edit.rename(u"x").refusal, Refusal::NoEntry);
    EXPECT_EQ(edit.add(u"Fresh").refusal, Refusal::None);
    EXPECT_EQ(edit.current(), 0);

    // The list is full at maxProfiles entries.
    SettingsEdit full(std::vector<Text>(core::maxProfiles, u"p"), {}, 0, utf8, utf8);
    EXPECT_FALSE(full.canAdd());
    EXPECT_EQ(full.add(u"one too many").refusal, Refusal::TooMany);
    full.remove();
    EXPECT_TRUE(full.canAdd());
}

TEST_F(SettingsEditTest, ApplySavesEverythingInOneWriteAndDropsWhatWasRemoved) {
    SettingsEdit edit = open(twoProfiles + "[PROFILE.2]\nProxy=1\n" + "[Other]\nkept=1\n");
    edit.select(1);
    edit.storeFields({u"1", u"home.example", u"3128", u"1", u"0", u"", u""});
    edit.select(0);
    ASSERT_EQ(edit.remove().refusal, Refusal::None);
    ASSERT_EQ(edit.rename(u"自宅").refusal, Refusal::None);

    const SettingsEdit::ApplyOutcome outcome = edit.apply(store, path);
    EXPECT_EQ(outcome.status, Status::Saved);
    EXPECT_FALSE(edit.applyEnabled());
    EXPECT_EQ(ini(), "[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=自宅\n"
                     "[PROFILE.0]\nProxy=1\npServer=home.example\npPort=3128\npUsePass=0\n"
                     "pUser=\npPass=\npNoCache=1\n"
                     "[PROFILE.2]\nProxy=1\n[Other]\nkept=1\n")
        << "a section above the list that it never named is not the window's to remove";

    // After a save, what lies above the new last index is what that save left.
    edit.remove();
    EXPECT_EQ(edit.apply(store, path).status, Status::Saved);
    EXPECT_EQ(ini(), "[PROFILE]\nPROFILE.COUNT=-1\n[PROFILE.2]\nProxy=1\n[Other]\nkept=1\n");
}

TEST_F(SettingsEditTest, ApplyRefusesAValueThatAFileCannotHoldAndWritesNothing) {
    folder.write("trelvy.ini", twoProfiles);
    // A name goes to trelvy.ini only; a text value to wwwc.ini too, in WWWC's code page.
    const core::CodePage* const utf = &utf8;
    const core::CodePage* const sjis = &cp932;
    const struct {
        int profile, key;
        Text value;
        const core::CodePage *settings, *wwwc;
        FieldProblem problem;
    } cases[] = {
        {0, -1, u"\U0001F600", sjis, utf, {FieldProblem::Kind::Unfit, cp932.name()}},
        {1, -1, Text(1024, u'n'), utf, utf, {FieldProblem::Kind::TooLong, utf8.name()}},
        {1, 1, u"\U0001F600", utf, sjis, {FieldProblem::Kind::Unfit, cp932.name()}},
        {1, 5, Text(1024, u'u'), utf, utf, {FieldProblem::Kind::TooLong, utf8.name()}},
        {0, 6, Text(400, u'\u4f1a'), utf, sjis, {FieldProblem::Kind::TooLong, utf8.name()}},
        {1, 6, Text(350, u'\u4f1a'), sjis, utf, {FieldProblem::Kind::TooLong, utf8.name()}},
    };
    for (const auto& c : cases) {
        std::vector<Text> names{u"Office", u"Home"};
        if (c.key < 0)
            names[static_cast<std::size_t>(c.profile)] = c.value;
        SettingsEdit edit(names, {}, c.profile, *c.settings, *c.wwwc);
        if (c.key >= 0) {
            Values values = defaults;
            values[static_cast<std::size_t>(c.key)] = c.value;
            edit.storeFields(values);
        }
        const SettingsEdit::ApplyOutcome outcome = edit.apply(store, path);
        EXPECT_EQ(outcome.status, Status::UnfitValue) << c.key;
        EXPECT_EQ(outcome.unfit, (SettingsEdit::UnfitField{c.profile, c.key, c.problem})) << c.key;
        EXPECT_TRUE(edit.applyEnabled());
        EXPECT_EQ(ini(), twoProfiles);
    }
}

TEST_F(SettingsEditTest, AFailedApplyKeepsItsEditsAndSaysWhy) {
    folder.write("blocker", "not a folder\n");
    SettingsEdit edit = open(twoProfiles);
    const SettingsEdit::ApplyOutcome outcome =
        edit.apply(store, folder.path("blocker") / "trelvy.ini");
    EXPECT_EQ(outcome.status, Status::NotWritten);
    EXPECT_TRUE(outcome.reason);
    EXPECT_TRUE(edit.applyEnabled());
    EXPECT_EQ(edit.size(), 2);
}

// Two copies of the program, each with its settings window open over one trelvy.ini: the other
// copy has a store of its own, as another process would.
class TwoCopiesTest : public SettingsEditTest {
protected:
    std::vector<Text> namesOf(const core::ProfileStore& stored) const {
        std::vector<Text> names;
        for (const core::Profile& profile : stored.profiles())
            names.push_back(settingsCodePage.decode(profile.name));
        return names;
    }
    // A window opened over the file as the store reads it now, its cached parse included.
    SettingsEdit openOver(core::IniStore& over) {
        const core::ProfileStore stored =
            core::ProfileStore::load(core::IniView(over, path, settingsCodePage));
        return SettingsEdit(namesOf(stored), stored, 0, settingsCodePage, utf8);
    }
    SettingsEdit openOther() { return openOver(otherStore); }
    std::vector<Text> namesInFile() {
        store.clearCache();
        return namesOf(core::ProfileStore::load(core::IniView(store, path, settingsCodePage)));
    }

    core::IniStore otherStore{files, clock};
};

TEST_F(TwoCopiesTest, ApplySavesOnlyOverTheFileThisWindowRead) {
    const struct {
        const char* name;
        // What happens between this window's load and its Apply.
        std::function<void(SettingsEdit&)> meanwhile;
        Status status;
    } cases[] = {
        {"nobody wrote the file", [](SettingsEdit&) {}, Status::Saved},
        {"the other copy saved a profile",
         [this](SettingsEdit&) {
             SettingsEdit other = openOther();
             ASSERT_EQ(other.add(u"fromA").refusal, Refusal::None);
             ASSERT_EQ(other.apply(otherStore, path).status, Status::Saved);
         },
         Status::ChangedElsewhere},
        {"another writer changed a byte and kept the size and the time",
         [this](SettingsEdit&) {
             const auto time = std::filesystem::last_write_time(path);
             core::Bytes bytes = ini();
             bytes[bytes.find("taro")] = 'j';
             folder.write("trelvy.ini", bytes);
             std::filesystem::last_write_time(path, time);
         },
         Status::ChangedElsewhere},
        {"another writer wrote the same bytes again",
         [this](SettingsEdit&) { folder.write("trelvy.ini", ini()); }, Status::Saved},
        {"this window's chooser stored the path of wwwc.ini",
         [this](SettingsEdit& edit) {
             ASSERT_TRUE(edit.storeWwwcIniPath(store, path, "/home/taro/wwwc.ini"));
             ASSERT_TRUE(edit.storeWwwcIniPath(store, path, "/home/taro/wwwc.ini"));
         },
         Status::Saved},
        {"the chooser stored the path after the other copy's save",
         [this](SettingsEdit& edit) {
             SettingsEdit other = openOther();
             other.add(u"fromA");
             ASSERT_EQ(other.apply(otherStore, path).status, Status::Saved);
             ASSERT_TRUE(edit.storeWwwcIniPath(store, path, "/home/taro/wwwc.ini"));
         },
         Status::ChangedElsewhere},
        {"the other copy removed the file",
         [this](SettingsEdit&) { std::filesystem::remove(path); }, Status::ChangedElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsEdit edit = open(twoProfiles);
        ASSERT_EQ(edit.add(u"fromB").refusal, Refusal::None);
        ASSERT_NO_FATAL_FAILURE(c.meanwhile(edit));
        const bool existed = std::filesystem::exists(path);
        const core::Bytes before = existed ? ini() : core::Bytes();

        EXPECT_EQ(edit.apply(store, path).status, c.status);
        if (c.status == Status::Saved) {
            EXPECT_EQ(namesInFile(), (std::vector<Text>{u"Office", u"Home", u"fromB"}));
            EXPECT_FALSE(edit.applyEnabled());
            // Its own save is no other copy's change either, nor to a window opened after it.
            edit.select(2);
            edit.storeFields({u"1", u"b.example", u"80", u"0", u"0", u"", u""});
            EXPECT_EQ(edit.apply(store, path).status, Status::Saved);
            SettingsEdit next = openOver(store);
            next.edited();
            EXPECT_EQ(next.apply(store, path).status, Status::Saved);
        } else {
            EXPECT_EQ(std::filesystem::exists(path), existed) << "nothing is written";
            if (existed) {
                EXPECT_EQ(ini(), before) << "nothing is written";
            }
            EXPECT_TRUE(edit.applyEnabled());
            EXPECT_EQ(edit.size(), 3) << "the edits are kept for the answer";
        }
    }
}

TEST_F(TwoCopiesTest, TheAnswersOverwriteReloadOrGoBack) {
    // The other copy saves its two new profiles and drops Office while this window has Home
    // chosen and fromB added.
    const auto otherCopySaves = [this] {
        SettingsEdit other = openOther();
        ASSERT_EQ(other.remove().refusal, Refusal::None);
        other.add(u"fromA");
        other.add(u"fromA2");
        ASSERT_EQ(other.apply(otherStore, path).status, Status::Saved);
    };
    const std::vector<Text> theirs{u"Home", u"fromA", u"fromA2"};

    {
        SCOPED_TRACE("go back: nothing happens, and the next Apply asks again");
        SettingsEdit edit = open(twoProfiles, 1);
        edit.add(u"fromB");
        ASSERT_NO_FATAL_FAILURE(otherCopySaves());
        const core::Bytes saved = ini();
        ASSERT_EQ(edit.apply(store, path).status, Status::ChangedElsewhere);
        EXPECT_EQ(edit.apply(store, path).status, Status::ChangedElsewhere);
        EXPECT_EQ(ini(), saved);
        EXPECT_EQ(edit.size(), 3);
    }
    {
        SCOPED_TRACE("overwrite: this window's list, and nothing of the other's beyond it");
        SettingsEdit edit = open(twoProfiles, 1);
        edit.add(u"fromB");
        ASSERT_NO_FATAL_FAILURE(otherCopySaves());
        ASSERT_EQ(edit.apply(store, path).status, Status::ChangedElsewhere);
        // A save of the other copy while the question is shown is asked about again.
        ASSERT_NO_FATAL_FAILURE(otherCopySaves());
        edit.allowOverwrite();
        ASSERT_EQ(edit.apply(store, path).status, Status::ChangedElsewhere);
        edit.allowOverwrite();
        ASSERT_EQ(edit.apply(store, path).status, Status::Saved);
        EXPECT_EQ(namesInFile(), (std::vector<Text>{u"Office", u"Home", u"fromB"}));
        EXPECT_EQ(ini().find("fromA"), core::Bytes::npos);
        EXPECT_EQ(ini().find("[PROFILE.3]"), core::Bytes::npos);
        EXPECT_FALSE(edit.applyEnabled());
    }
    {
        SCOPED_TRACE("reload: the file's list, the chosen entry by its name, then both saved");
        SettingsEdit edit = open(twoProfiles, 1);
        edit.select(1);
        edit.storeFields({u"1", u"mine.example", u"1", u"0", u"0", u"", u""});
        ASSERT_NO_FATAL_FAILURE(otherCopySaves());
        ASSERT_EQ(edit.apply(store, path).status, Status::ChangedElsewhere);
        edit.reload(store, path);
        ASSERT_EQ(edit.size(), 3);
        EXPECT_EQ(edit.profiles()[0].name, u"Home");
        EXPECT_EQ(edit.profiles()[0].values[1], u"") << "this window's edit is dropped";
        EXPECT_EQ(edit.current(), 0) << "Home, where it stands now";
        EXPECT_FALSE(edit.applyEnabled());
        ASSERT_EQ(edit.add(u"fromB").refusal, Refusal::None);
        ASSERT_EQ(edit.apply(store, path).status, Status::Saved);
        EXPECT_EQ(namesInFile(), (std::vector<Text>{u"Home", u"fromA", u"fromA2", u"fromB"}));

        // A name the file no longer has chooses the first entry.
        folder.write("trelvy.ini", twoProfiles);
        edit.reload(store, path);
        EXPECT_EQ(edit.current(), 0);
        EXPECT_EQ(edit.profiles()[0].name, u"Office");
    }
}

TEST_F(TwoCopiesTest, AListOlderThanTheFileIsNoListToSaveOverIt) {
    // The main window read the file before the other copy saved; its settings window after.
    folder.write("trelvy.ini", twoProfiles);
    SettingsEdit other = openOther();
    other.add(u"fromA");
    ASSERT_EQ(other.apply(otherStore, path).status, Status::Saved);
    const core::ProfileStore stored =
        core::ProfileStore::load(core::IniView(store, path, settingsCodePage));
    SettingsEdit edit({u"Office", u"Home"}, stored, 0, settingsCodePage, utf8);
    edit.add(u"fromB");
    EXPECT_EQ(edit.apply(store, path).status, Status::ChangedElsewhere);
    EXPECT_EQ(namesInFile(), (std::vector<Text>{u"Office", u"Home", u"fromA"}));
}

TEST(PortRules, TheBoxKeepsAPortAndItsCursor) {
    const struct {
        Text typed;
        std::size_t cursor;
        std::optional<Text> kept;
        std::size_t keptCursor;
    } cases[] = {
        {u"8080", 4, u"8080", 4},
        {u"", 0, u"", 0},
        {u" 80 \n", 3, u"80", 2},
        {u"\uff18\uff10", 2, u"80", 2},
        {u"0", 1, u"0", 1},
        {u"08", 2, u"8", 1},
        {u"65535", 5, u"65535", 5},
        {u"65536", 5, std::nullopt, 5},
        {u"123456", 6, std::nullopt, 6},
        {u"8 0", 3, std::nullopt, 3},
        {u"-1", 2, std::nullopt, 2},
        {u"8a", 2, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        std::size_t cursor = c.cursor;
        EXPECT_EQ(core::portInput(c.typed, cursor), c.kept)
            << std::string(c.typed.begin(), c.typed.end());
        EXPECT_EQ(cursor, c.keptCursor) << std::string(c.typed.begin(), c.typed.end());
    }

    const std::pair<Text, std::int32_t> values[] = {
        {u"", 0},
        {u"-", 0},
        {u"80", 80},
        {u"-1", -1},
        {u"2147483647", 2147483647},
        {u"2147483648", 0},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"1a", 0},
        {u" 1", 0},
    };
    for (const auto& [text, value] : values)
        EXPECT_EQ(core::portValue(text), value) << std::string(text.begin(), text.end());
}

TEST(OneLineRules, LineBreaksAndNulGoAsTheyArriveAndTheCursorFollows) {
    Text text(u"new.example\r\n\0x", 15);
    std::size_t cursor = 14;
    core::stripLineBreaks(text, cursor);
    EXPECT_EQ(text, u"new.examplex");
    EXPECT_EQ(cursor, 11u);
}

// What a box takes as it is typed or pasted into, by the code pages its field is stored in: a
// name in trelvy.ini's alone, the server, user and password in WWWC's as well.
TEST_F(SettingsEditTest, ABoxTakesOnlyWhatItsFieldsCodePagesCanStoreWhole) {
    constexpr int name = -1;
    constexpr int server = 1;
    constexpr int password = 6;
    const Text longest = Text(511, u'長') + u"a"; // 1023 bytes in CP932
    struct Case {
        const char* name;
        const char* settings; // trelvy.ini's code page; WWWC's is CP932
        int key;
        Text typed;
        std::size_t cursor;
        std::optional<Text> kept;
        std::size_t keptCursor;
    };
    const Case cases[] = {
        {"a plain server", "CP932", server, u"proxy.example", 13, u"proxy.example", 13},
        {"a pasted line loses its break", "CP932", server, u"new.example\r\n", 13, u"new.example",
         11},
        {"ä € in CP932", "CP932", server, u"proxy\u00e4\u00f6\u20ac.example", 8, std::nullopt, 8},
        {"ä € for WWWC, from a UTF-8 file", "UTF-8", password, u"p\u00e4ss", 2, std::nullopt, 2},
        {"a name in a UTF-8 file", "UTF-8", name, u"office\u00e4\u20ac", 8, u"office\u00e4\u20ac",
         8},
        {"a name in CP932", "CP932", name, u"office\u00e4\u20ac", 8, std::nullopt, 8},
        {"Japanese in CP932", "CP932", name, u"会社プロキシ", 6, u"会社プロキシ", 6},
        {"1023 bytes", "CP932", server, longest, 0, longest, 0},
        {"1024 bytes", "CP932", server, longest + u"a", 0, std::nullopt, 0},
        {"2,000 長 as a name", "CP932", name, Text(2000, u'長'), 2000, std::nullopt, 2000},
        {"2,000 長 as a UTF-8 name", "UTF-8", name, Text(2000, u'長'), 2000, std::nullopt, 2000},
        {"a lone surrogate", "UTF-8", name, Text(1, char16_t(0xD800)), 1, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settingsCodePage = systemCodePage(c.settings);
        const SettingsEdit edit = open(twoProfiles, 0, &cp932);
        std::size_t cursor = c.cursor;
        EXPECT_EQ(edit.fieldInput(c.key, c.typed, cursor), c.kept);
        if (c.kept) {
            EXPECT_EQ(cursor, c.keptCursor);
        }
    }
}

} // namespace
