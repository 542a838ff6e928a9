#include "core/StartUp.h"

#include "core/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Run = core::Start::Run;

core::CommandLine commandLine(core::CommandLine::Option option, std::u16string profile,
                              bool nameMissing = false) {
    core::CommandLine line;
    line.option = option;
    line.profile = std::move(profile);
    line.profileNameMissing = nameMissing;
    return line;
}

core::CommandLine trayLine() {
    core::CommandLine line;
    line.tray = true;
    return line;
}

// The command line and what the system has decide the run; a fact is asked only when the
// decision needs it (a display costs a connection, and a shell's answer needs none).
TEST(StartUpTest, TheCommandLineAndTheSystemDecideTheRun) {
    using Option = core::CommandLine::Option;
    const struct {
        const char* name;
        core::CommandLine line;
        bool display;
        bool toolkitSettings;
        core::Start start;
        bool displayAsked;
        bool settingsAsked;
    } cases[] = {
        {"the main window",
         commandLine(Option::None, u""),
         true,
         false,
         {Run::MainWindow, true, true},
         true,
         false},
        {"a switch with boxes",
         commandLine(Option::None, u"Office"),
         true,
         true,
         {Run::Switch, true, true},
         true,
         false},
        {"a switch without a display",
         commandLine(Option::None, u"Office"),
         false,
         false,
         {Run::Switch, false, false},
         true,
         true},
        {"a switch without a display, the toolkit's screen changed",
         commandLine(Option::None, u"Office"),
         false,
         true,
         {Run::Switch, false, true},
         true,
         true},
        {"no display and nothing to switch",
         commandLine(Option::None, u""),
         false,
         true,
         {Run::NoDisplay, false, false},
         true,
         false},
        {"a switch without a name",
         commandLine(Option::None, u"", true),
         true,
         false,
         {Run::NameMissing, false, false},
         false,
         false},
        {"--list",
         commandLine(Option::List, u""),
         true,
         false,
         {Run::ShellAnswer, false, false},
         false,
         false},
        {"the icon", trayLine(), true, true, {Run::Tray, true, true}, true, false},
        {"the icon without a display",
         trayLine(),
         false,
         true,
         {Run::NoTray, false, false},
         true,
         false},
        {"--current beside a /p without a name",
         commandLine(Option::Current, u"", true),
         false,
         false,
         {Run::ShellAnswer, false, false},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool displayAsked = false;
        bool settingsAsked = false;
        const core::StartFacts facts{[&] {
                                         displayAsked = true;
                                         return c.display;
                                     },
                                     [&] {
                                         settingsAsked = true;
                                         return c.toolkitSettings;
                                     }};
        EXPECT_EQ(core::decideStart(c.line, facts), c.start);
        EXPECT_EQ(displayAsked, c.displayAsked);
        EXPECT_EQ(settingsAsked, c.settingsAsked);
    }
}

TEST(StartUpTest, OnlyTheToolkitsOwnSettingsChangeItsScreen) {
    const struct {
        const char* name;
        std::vector<const char*> environment;
        bool given;
    } cases[] = {
        {"none", {"HOME=/home/a", "LANG=ja_JP.UTF-8"}, false},
        {"the platform's name alone", {"QT_QPA_PLATFORM=offscreen"}, false},
        {"a scale", {"HOME=/home/a", "QT_SCALE_FACTOR=2"}, true},
        {"a font dpi", {"QT_FONT_DPI=144", "QT_QPA_PLATFORM=offscreen"}, true},
        {"a name that only starts alike", {"QT_QPA_PLATFORMTHEME=gtk3"}, true},
        {"another program's", {"XQT_SCALE=2", "qt_scale=2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> environment = c.environment;
        environment.push_back(nullptr);
        EXPECT_EQ(core::toolkitSettingsGiven(environment.data()), c.given);
    }
    EXPECT_FALSE(core::toolkitSettingsGiven(nullptr));
}

} // namespace
