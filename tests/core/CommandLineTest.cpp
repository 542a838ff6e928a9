#include "core/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lower case for ASCII and for the full-width Latin capitals, enough to show that the grammar
// asks its TextCase rather than knowing letters itself.
class TestTextCase final : public core::TextCase {
public:
    char32_t toLower(char32_t c) const override {
        if ((c >= U'A' && c <= U'Z') || (c >= 0xFF21 && c <= 0xFF3A))
            return c + 0x20;
        return c;
    }
};

core::Text u16(const char* utf8) {
    // The test tables are ASCII or UTF-8 up to three bytes a character.
    core::Text out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        if (*p < 0x80) {
            out.push_back(*p++);
        } else if ((*p & 0xE0) == 0xC0) {
            out.push_back(static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)));
            p += 2;
        } else {
            out.push_back(static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) |
                                                (p[2] & 0x3F)));
            p += 3;
        }
    }
    return out;
}

TEST(CommandLineTest, SwitchGrammar) {
    const TestTextCase textCase;
    const struct {
        const char* line;
        const char* profile;
        bool silent;
        bool missing;
    } cases[] = {
        {"/p Office /s", "office", true, false},
        {"/s /p Office", "office", true, false},
        {"/P Office", "office", false, false},
        {"/pOffice", "ffice", false, false},
        {"/p ho/se", "ho/se", true, false},
        {"\"/p\"", "", false, true},
        {"/p home  /s", "home ", true, false},
        {"/p", "", false, true},
        {"/px", "", false, true},
        {"/p  ", " ", false, true},
        {"/p /s", "/s", true, true},
        {"/s", "", true, false},
        {"", "", false, false},
        {"/p \"My Home\" extra", "\"my home\" extra", false, false},
        {"/p 事務所 /S", "事務所", true, false},
        {"/p ＯＦＦＩＣＥ", "ｏｆｆｉｃｅ", false, false},
        {"--help /p x", "x", false, false}, // an option only counts as the whole line
    };
    for (const auto& c : cases) {
        const core::CommandLine parsed = core::parseCommandLine(u16(c.line), textCase);
        EXPECT_EQ(parsed.option, core::CommandLine::Option::None) << c.line;
        EXPECT_EQ(parsed.profile, u16(c.profile)) << c.line;
        EXPECT_EQ(parsed.silent, c.silent) << c.line;
        EXPECT_EQ(parsed.profileNameMissing, c.missing) << c.line;
        EXPECT_EQ(parsed.switchRequested(), !parsed.profile.empty()) << c.line;
    }
}

TEST(CommandLineTest, RestartIsAWordOfItsOwnAndEndsTheNameAsSilentDoes) {
    const TestTextCase textCase;
    const struct {
        const char* line;
        const char* profile;
        bool restart;
        bool missing;
    } cases[] = {
        {"/s /r /p office", "office", true, false},
        {"/r /p Office /s", "office", true, false},
        {"/p Office /r", "office", true, false},
        {"/P Office /R /S", "office", true, false},
        {"/p office /s /r", "office", true, false},
        {"/p home  /r", "home ", true, false},
        {"/p a/rb", "a/rb", false, false},
        {"/p x/r", "x/r", false, false},
        {"/p my /rooms", "my /rooms", false, false},
        {"/p my /r/x", "my /r/x", false, false},
        {"/p /r", "/r", true, true},
        {"/r", "", true, false},
        {"/p office", "office", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const core::CommandLine parsed = core::parseCommandLine(u16(c.line), textCase);
        EXPECT_EQ(parsed.profile, u16(c.profile));
        EXPECT_EQ(parsed.restart, c.restart);
        EXPECT_EQ(parsed.profileNameMissing, c.missing);
    }
}

TEST(CommandLineTest, OptionsForShellsAreWholeLinesOnly) {
    const TestTextCase textCase;
    using Option = core::CommandLine::Option;
    const struct {
        const char* line;
        Option option;
    } cases[] = {
        {"--help", Option::Help},  {"-h", Option::Help},           {"--version", Option::Version},
        {"--list", Option::List},  {"--current", Option::Current}, {"--LIST", Option::None},
        {"--list ", Option::None}, {"/p --help", Option::None},    {"-H", Option::None},
        {"", Option::None},        {"--help /s", Option::None},    {"--list --help", Option::None},
        {" --help", Option::None}, {"--help ", Option::None},      {"--HELP", Option::None},
        {"-help", Option::None},   {"--versions", Option::None},   {"--current /s", Option::None},
        {"/s", Option::None},
    };
    for (const auto& c : cases) {
        const core::CommandLine parsed = core::parseCommandLine(u16(c.line), textCase);
        EXPECT_EQ(parsed.option, c.option) << c.line;
        if (c.option != Option::None) {
            EXPECT_FALSE(parsed.switchRequested()) << c.line;
        }
    }
    EXPECT_EQ(core::parseCommandLine(u"/p --help", textCase).profile, u"--help");
}

// --add-current's name is the rest of the line as given: case, blanks and slashes kept, so that
// a name holding " /p" or " /s" is a name and starts no switch.
TEST(CommandLineTest, AddCurrentTakesTheRestOfTheLineAsTheName) {
    const TestTextCase textCase;
    using Option = core::CommandLine::Option;
    const struct {
        const char* line;
        Option option;
        const char* name;
    } cases[] = {
        {"--add-current Office", Option::AddCurrent, "Office"},
        {"--add-current Home Lab /s /p x", Option::AddCurrent, "Home Lab /s /p x"},
        {"--add-current  two blanks ", Option::AddCurrent, " two blanks "},
        {"--add-current", Option::AddCurrent, ""},
        {"--add-currentOffice", Option::None, ""},
        {"--ADD-CURRENT Office", Option::None, ""},
        {"/s --add-current Office", Option::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const core::CommandLine parsed = core::parseCommandLine(u16(c.line), textCase);
        EXPECT_EQ(parsed.option, c.option);
        EXPECT_EQ(parsed.newProfile, u16(c.name));
        EXPECT_FALSE(parsed.switchRequested());
        if (c.option == Option::AddCurrent) {
            EXPECT_FALSE(parsed.silent);
        }
    }
}

// --tray is the whole line, with /s (any case, either side) at most; any other word keeps the
// switch's grammar, so that a profile named --tray stays reachable.
TEST(CommandLineTest, TrayIsTheWholeLineWithSilentAtMost) {
    const TestTextCase textCase;
    const struct {
        const char* line;
        bool tray;
        bool silent;
    } cases[] = {
        {"--tray", true, false},         {"--tray /s", true, true},     {"/S --tray", true, true},
        {"--TRAY", false, false},        {"--tray /p x", false, false}, {"/p --tray", false, false},
        {"--tray --tray", false, false}, {"--tray  /s", false, false},  {"--tray /r", false, false},
        {"--trays", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const core::CommandLine parsed = core::parseCommandLine(u16(c.line), textCase);
        EXPECT_EQ(parsed.tray, c.tray);
        EXPECT_EQ(parsed.option, core::CommandLine::Option::None);
        if (c.tray) {
            EXPECT_EQ(parsed.silent, c.silent);
            EXPECT_FALSE(parsed.switchRequested());
        }
    }
    EXPECT_EQ(core::parseCommandLine(u"/p --tray", textCase).profile, u"--tray");
}

TEST(CommandLineTest, FindsTheFirstNameBeginningWithTheTextIgnoringCase) {
    const TestTextCase textCase;
    const std::vector<core::Text> names = {u"Home2", u"Home", u"Office", u16("事務所"),
                                           u16("ＬＡＢ")};
    const struct {
        const char* text;
        int index;
    } cases[] = {{"home", 0}, {"HOME", 0}, {"off", 2},      {"office", 2}, {"home ", -1},
                 {"lab", -1}, {"事務", 3}, {"officex", -1}, {"ｌａｂ", 4}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(core::findProfile(names, u16(c.text), textCase), c.index) << c.text;
    EXPECT_EQ(core::findProfile({}, u"home", textCase), -1);
}

TEST(CommandLineTest, LowerCaseKeepsWhatIsNoCharacter) {
    const TestTextCase textCase;
    // Bytes that did not decode travel as lone surrogates; a pair is one character.
    const core::Text text = {u'A', 0xDC81, 0xD83D, 0xDE00, 0xD800, u'B'};
    const core::Text lower = {u'a', 0xDC81, 0xD83D, 0xDE00, 0xD800, u'b'};
    EXPECT_EQ(core::toLower(text, textCase), lower);
    EXPECT_TRUE(core::startsWithIgnoringCase(text, core::Text{u'a', 0xDC81}, textCase));
    EXPECT_FALSE(core::startsWithIgnoringCase(text, core::Text{u'a', 0xDC82}, textCase));
}

} // namespace

#include "core/support/SystemFiles.h"

namespace {

// A trelvy.ini made on Windows keeps its names in CP932; in a UTF-8 locale they read as CP932
// runs between invisible marks. Typed and shown, they are just their characters.
TEST(CommandLineTest, NamesFromAFileMadeOnWindowsMatchAndShowAsTheirCharacters) {
    const TestTextCase textCase;
    const core::CodePage utf8 = systemCodePage("UTF-8");
    const core::Text office = utf8.decode("\x8e\x96\x96\xb1\x8f\x8a"); // 事務所 in CP932
    ASSERT_NE(office, u16("事務所")) << "read as a CP932 run";
    EXPECT_EQ(core::CodePage::readable(office), u16("事務所"));
    EXPECT_EQ(utf8.encode(office), core::Bytes("\x8e\x96\x96\xb1\x8f\x8a"))
        << "written back as it was";
    EXPECT_EQ(utf8.encodeForDisplay(office), core::Bytes("事務所"))
        << "shown in the terminal's code";

    const std::vector<core::Text> names = {u"Home", office};
    EXPECT_EQ(core::findProfile(names, u16("事務"), textCase), 1);
    EXPECT_EQ(core::findProfile(names, u16("事務所"), textCase), 1);
    EXPECT_EQ(core::findProfile(names, u16("務"), textCase), -1);
}

} // namespace
