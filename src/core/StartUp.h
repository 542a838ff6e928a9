#pragma once

#include "core/CommandLine.h"
#include "core/WindowPlacement.h"

#include <functional>
#include <string_view>

// What a start of the program does with its command line, decided once for every front end:
// an answer for a shell, a switch without a window, or the main window. Each front end only acts
// on the decision.
namespace core {

// What the system tells a start, each asked only when the decision needs it: looking for a
// display costs a connection to it, and a shell's answer needs none.
struct StartFacts {
    // A display that can show windows (always there on Windows).
    std::function<bool()> display;
    // The window toolkit was handed settings of its own that change the screens a window would
    // stand on (on Linux: toolkitSettingsGiven); only the toolkit knows what they make of them.
    std::function<bool()> toolkitSettings;
};

struct Start {
    enum class Run {
        ShellAnswer, // --list, --current, --help, --version: answered without a window
        NameMissing, // /p without a name: strings::Str6004, status 2
        NoDisplay,   // no display and nothing to do without one: noDisplayMessage, status 1
        Switch,      // /p: the main window's steps on the profile list alone, no window shown
        MainWindow,  // the main window until it closes
        Tray,        // --tray: the notification-area icon until its 終了(X)
        NoTray,      // --tray without a display: noTrayMessage, status 2
    };
    Run run = Run::MainWindow;
    // The run's messages are boxes; otherwise lines on standard error, each box taking its
    // default button.
    bool boxes = false;
    // The run needs the window toolkit: on Linux the program loads its window module for it.
    bool toolkit = false;
    bool operator==(const Start&) const = default;
};

Start decideStart(const CommandLine& commandLine, const StartFacts& facts);

// Whether environment entries ("NAME=value", ending with a null pointer) hand the Linux
// toolkit settings of its own (its QT_ variables: scaling, font dpi...). The platform's name
// alone is none: the offscreen platform's screen is known without the toolkit.
bool toolkitSettingsGiven(const char* const* environment);

// The screen a window stands on without a display: the one screen of the toolkit's offscreen
// platform, 800 by 800 pixels at 96 dpi, where a window stands at (0, 0) until moved.
ScreenLayout offscreenScreens();

// What a start without a display says when it has nothing to do without one.
inline constexpr std::string_view noDisplayMessage =
    "trelvy: no display found; without /p the program needs a window system.\n";

} // namespace core
