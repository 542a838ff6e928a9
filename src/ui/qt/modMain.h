#pragma once

#include "core/WindowPlacement.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace ui::qt {
struct AppSettings;
class frmMain;
} // namespace ui::qt

namespace ui::qt::modMain {

// What the start-up procedure leaves to the caller: run the event loop for the shown main
// window, or end the program with an exit status.
struct MainResult {
    bool runEventLoop = false;
    int exitCode = 0;
};

// The start-up procedure; commandLine is the arguments joined with single blanks, read with the
// core's grammar. appPath is the folder of the running executable (App.Path), where a portable
// trelvy.ini may lie; empty when it could not be found, and in tests.
MainResult Main(const QString& commandLine, const QString& appPath = {});

// How a switch ended: written; not written, the caller goes on; not written, and the program
// ends (the user would not let WWWC be closed, or WWWC stayed).
enum class SwitchResult { Switched, NotSwitched, EndProgram };

// What the Change button does, without the window: switches wwwc.ini to profile index of the
// settings that the load step read, or says why not. A WWWC started since the program looked at
// start is dealt with as at start, once the profile and the file are known to be there; silent (/s)
// closes it without asking.
SwitchResult changeProfile(const AppSettings& settings, qint32 index, bool silent);

// The toolkit's screens; needs the toolkit running.
core::ScreenLayout toolkitScreens();

// Where a window of the given frame size goes from the stored WINPOS texts: nothing when
// neither text is a coordinate or when the place would lose the window on every screen. A
// missing coordinate keeps current's.
std::optional<QPoint> storedPosition(const QString& left, const QString& top, QSize frame,
                                     QPoint current, const core::ScreenLayout& screens);

// Where the main window goes that would stand at wanted: beside the main window of another
// copy of the program that the screen shows there already (one title bar's height right and
// down), so that the second copy hides no first one.
QPoint besideOtherCopies(QPoint wanted, QSize frame);

// Starts the toolkit when a run finds it needs it (main sets how; without that, a no-op).
void setToolkitStarter(std::function<void()> start);

// Places form over owner by the core's rule (core::placeOverOwner) and shows it modally.
void ShowFormOver(QDialog& form, QWidget& owner);

// The program-wide main window, or nullptr before Main loaded it.
frmMain* mainForm();
// Drops the main window (the end of a run; tests start each case afresh).
void releaseMainForm();

} // namespace ui::qt::modMain
