#pragma once

#include <windows.h>

namespace ui::win32 {

// The program's icon (IDI_TRELVY) on every top-level window of this thread that has none of
// its own when it first comes to the front: the settings window, the input box, the message
// boxes (those before any window too) and the common dialogs. Without it Windows shows a
// blank page in the task bar and Alt+Tab, and Wine its own logo. For the life of the program.
void showProgramIconOnEveryWindow(HINSTANCE instance);

} // namespace ui::win32
