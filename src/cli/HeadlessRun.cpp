#include "cli/HeadlessRun.h"

#include "core/CommandLineRun.h"
#include "core/IniView.h"
#include "core/StartUp.h"
#include "core/StringTable.h"

namespace cli {

namespace {

// A box without a display: its line on standard error, and its default button pressed (Yes
// for WWWC's question, which lets WWWC be closed as /s would).
core::ShowMessage headlessMessages(const HeadlessContext& context) {
    return [&context](core::TextView text, int style) {
        context.writeError(core::messageLine(text));
        return core::box::defaultAnswer(style);
    };
}

} // namespace

int runShellOption(core::CommandLine::Option option, const HeadlessContext& context,
                   std::string_view version, core::TextView newProfile) {
    const core::IniView settings(context.store, context.settingsPath, context.ownCodePage);
    // This program's usage: a /p run needs no display, and anything else needs one.
    const core::UsageFacts usage{core::strings::Str6001SwitchLinux, core::strings::Str6001EndLinux};
    return core::runShellOption(option,
                                {settings, context.wwwcCodePage, context.ownCodePage,
                                 context.findWwwcIni, version, usage, newProfile},
                                context.writeError, context.writeOutput);
}

int runHeadlessSwitch(const core::CommandLine& commandLine, const HeadlessContext& context) {
    // Without a display the window would stand on the one screen of the toolkit's offscreen
    // platform, at (0, 0) until moved.
    const core::CommandLineSwitch run{
        context.store,
        context.settingsPath,
        context.ownCodePage,
        context.wwwcCodePage,
        context.textCase,
        context.peers,
        context.clock,
        context.findWwwcIni,
        headlessMessages(context),
        [] {
            return core::CommandLineSwitch::WindowSite{core::offscreenScreens(), {0, 0}};
        }};
    return core::switchFromCommandLine(commandLine, run);
}

} // namespace cli
