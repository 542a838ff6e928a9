#pragma once

#include "core/Clock.h"
#include "core/CodePage.h"
#include "core/CommandLine.h"
#include "core/IniStore.h"
#include "core/MessageStyle.h"
#include "core/PeerWindows.h"
#include "core/ShellAnswers.h"
#include "core/Switch.h"
#include "core/TextCase.h"
#include "core/WindowPlacement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// What a run of the program does before and without its main window, the same in every front
// end: the options for shells and scripts, WWWC's windows dealt with at start and before a
// switch, and the switch from the command line. Each front end tells the user in its own way
// (boxes, or lines on standard error) through the callbacks it hands in.
namespace core {

// Shows text with a style (box::...) and returns the button pressed (box::answer...).
using ShowMessage = std::function<int(TextView text, int style)>;

// The two lines of a two-line message joined by CR LF.
Text joinLines(TextView first, TextView second);

// The line that stands for a box with text where there is no box: "Marovin For WWWC: " and the
// text, its two lines joined by a blank.
Text messageLine(TextView text);

// --list, --current, --help, --version: the answer's error goes to writeError as a message
// line, its output to writeOutput; returns the exit status, which tells a script too when the
// output could not be written.
int runShellOption(CommandLine::Option option, const ShellContext& context,
                   const std::function<void(TextView)>& writeError,
                   const std::function<bool(BytesView)>& writeOutput);

// What a switch that was not made tells the user (style box::stop); nothing for one that was
// made, one without a profile, or one that ended over WWWC (told when it happened).
std::optional<Text> switchFailureMessage(const SwitchOutcome& outcome,
                                         const CodePage& wwwcCodePage);

// Every WWWC that could write the file that wwwcIni names (asked for only when a WWWC runs, so
// that the usual start costs one look at the window system) is asked to close, after the
// user's consent unless silent, and waited for: each saves its own settings on the way out,
// which would overwrite a switch. A WWWC that stays is told with a message. With starts, how to
// start each closed WWWC again is read into it before the close. refusalEnds: the question says
// that answering No ends the program, as it does everywhere but the notification-area icon.
WwwcStep clearWwwc(PeerWindows& peers, Clock& clock, const std::function<Path()>& wwwcIni,
                   bool silent, const ShowMessage& showMessage,
                   std::vector<std::unique_ptr<PeerStart>>* starts = nullptr,
                   bool refusalEnds = true);

// Starts again every WWWC that starts describes; false when one of them (one that could not be
// told among them) did not start.
bool restartWwwc(PeerWindows& peers, const std::vector<std::unique_ptr<PeerStart>>& starts);

// What a switch from the command line reads, writes and asks.
struct CommandLineSwitch {
    IniStore& store;
    Path settingsPath;
    // trelvy.ini's code page and wwwc.ini's (WWWC's).
    const CodePage& ownCodePage;
    const CodePage& wwwcCodePage;
    const TextCase& textCase;
    PeerWindows& peers;
    Clock& clock;
    std::function<std::optional<Path>(TextView)> findWwwcIni;
    ShowMessage showMessage;
    // The screens the main window would stand on, and where it would stand unless moved.
    // Asked for only when trelvy.ini holds a position: finding the screens may start a toolkit.
    struct WindowSite {
        ScreenLayout screens;
        Point current;
    };
    std::function<WindowSite()> windowSite;
};

// /p: the main window's load, Change and close steps on the profile list alone, no window made;
// with /r the WWWCs closed for the switch are started again once it is written. 0 when switched
// (and started again), 1 when not (or a WWWC did not start again: the switch stays made), 2
// when trelvy.ini cannot be read.
int switchFromCommandLine(const CommandLine& commandLine, const CommandLineSwitch& run);

} // namespace core
