#pragma once

#include "core/Text.h"

#include <windows.h>

namespace ui::win32 {

// A message box of the program: the application title, text as plain text, style as the core
// numbers it (core::box, the same numbers as Windows' MB_ flags). Returns the button pressed
// (core::box::answer...).
int messageBox(HWND owner, core::TextView text, int style);

} // namespace ui::win32
