#pragma once

#include "core/Text.h"

#include <windows.h>

namespace ui::win32 {

// The program's arguments (those after its own name) joined with single blanks: the one text
// that the command-line grammar reads.
core::Text commandLineText();

// The start-up procedure: the options for shells and scripts, WWWC's windows, then the switch
// of /p or the main window until it closes. Returns the exit status.
int Main(HINSTANCE instance, core::TextView commandLine);

} // namespace ui::win32
