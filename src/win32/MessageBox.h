#pragma once

#include "core/Text.h"

#include <windows.h>

namespace win32ui {

// A message box of the program: the application title, text as plain text, style as the
// design numbers it (the same numbers as Windows' MB_ flags: 16 stop, 32 question,
// 48 exclamation, 64 information, 4 Yes and No, 256 the second button the default). Returns the
// button pressed (1 OK, 6 Yes, 7 No).
int messageBox(HWND owner, core::TextView text, int style);

} // namespace win32ui
