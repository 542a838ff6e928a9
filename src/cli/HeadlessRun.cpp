#include "cli/HeadlessRun.h"

#include "core/CommandLineRun.h"
#include "core/IniView.h"
#include "core/StringTable.h"

namespace cli {

namespace {

// A box without a display: its line on standard error, and its default button pressed (Yes
// for a question, which lets WWWC be closed as /s would).
core::ShowMessage headlessMessages(const HeadlessContext& context) {
    return [&context](core::TextView text, int style) {
        context.writeError(core::messageLine(text));
        return (style & core::box::yesNo) == core::box::yesNo ? core::box::answerYes
                                                              : core::box::answerOk;
    };
}

} // namespace

int runShellOption(core::CommandLine::Option option, const HeadlessContext& context,
                   std::string_view version) {
    const core::IniView settings(context.store, context.settingsPath, context.ownCodePage);
    // This program's usage: a /p run needs no display, and anything else needs one.
    const core::UsageFacts usage{core::strings::Str6001SwitchLinux, core::strings::Str6001EndLinux};
    return core::runShellOption(
        option,
        {settings, context.wwwcCodePage, context.ownCodePage, context.findWwwcIni, version, usage},
        context.writeError, context.writeOutput);
}

int runHeadlessSwitch(const core::CommandLine& commandLine, const HeadlessContext& context) {
    // Without a display the window would stand on the one screen the toolkit's offscreen
    // platform has: 800 by 800 pixels at 96 dpi, at (0, 0) until moved.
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
            return core::CommandLineSwitch::WindowSite{{15, 15, {{0, 0, 800, 800}}}, {0, 0}};
        }};
    return core::switchFromCommandLine(commandLine, run);
}

} // namespace cli
