#include "core/StartUp.h"

#include <cstring>

namespace core {

Start decideStart(const CommandLine& commandLine, const StartFacts& facts) {
    using Run = Start::Run;
    if (commandLine.option != CommandLine::Option::None)
        return {Run::ShellAnswer, false, false};
    // A switch without a name is a mistake of the caller, told the same with or without a
    // display.
    if (commandLine.profileNameMissing)
        return {Run::NameMissing, false, false};
    // With no display there is no notification area either.
    if (commandLine.tray)
        return facts.display() ? Start{Run::Tray, true, true} : Start{Run::NoTray, false, false};
    const bool switchRequested = commandLine.switchRequested();
    if (facts.display())
        return {switchRequested ? Run::Switch : Run::MainWindow, true, true};
    if (!switchRequested)
        return {Run::NoDisplay, false, false};
    // A switch needs no window: its messages go to standard error. Only where the toolkit's own
    // settings change the screen the unshown window is placed on does the toolkit come along.
    return {Run::Switch, false, facts.toolkitSettings()};
}

bool toolkitSettingsGiven(const char* const* environment) {
    if (!environment)
        return false;
    for (const char* const* variable = environment; *variable; ++variable) {
        if (std::strncmp(*variable, "QT_", 3) == 0 &&
            std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
            return true;
    }
    return false;
}

ScreenLayout offscreenScreens() {
    return {15, 15, {{0, 0, 800, 800}}};
}

} // namespace core
