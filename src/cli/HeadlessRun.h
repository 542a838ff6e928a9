#pragma once

#include "core/Clock.h"
#include "core/CodePage.h"
#include "core/CommandLine.h"
#include "core/IniStore.h"
#include "core/PeerWindows.h"
#include "core/TextCase.h"

#include <functional>
#include <optional>
#include <string_view>

// What the program does without the toolkit: the options for shells and scripts, and a switch
// from the command line where there is no display. Messages go to standard error as a line
// each, "Marovin For WWWC: " and the text, and a question takes its default answer.
namespace cli {

// Everything a headless run reads, writes and asks, handed in so that tests can stand in for
// the system.
struct HeadlessContext {
    core::IniStore& store;
    core::Path settingsPath;
    // trelvy.ini's and the terminal's code page (the locale's), and wwwc.ini's (WWWC's).
    const core::CodePage& ownCodePage;
    const core::CodePage& wwwcCodePage;
    const core::TextCase& textCase;
    core::PeerWindows& peers;
    core::Clock& clock;
    std::function<std::optional<core::Path>(core::TextView)> findWwwcIni;
    // Where the lines for standard error and standard output go.
    std::function<void(core::TextView)> writeError;
    std::function<bool(core::BytesView)> writeOutput;
};

// --list, --current, --help, --version, --add-current (newProfile its name): prints and
// returns the exit status.
int runShellOption(core::CommandLine::Option option, const HeadlessContext& context,
                   std::string_view version, core::TextView newProfile = {});

// /p without a display: the main window's load, Change and close steps on the profile list
// alone. 0 when switched, 1 when not, 2 when trelvy.ini cannot be read.
int runHeadlessSwitch(const core::CommandLine& commandLine, const HeadlessContext& context);

} // namespace cli
