#pragma once

#include "core/Text.h"

// The icon started at the user's logon: a value of the user's own Run key
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run) named core::trayAutostartName, whose data
// is this executable's path in quotes followed by core::trayAutostartArguments.
namespace platform::win32 {

// The Run value's data for the executable at exe.
core::Text autostartCommand(const core::Path& exe);

// Whether the value is there and starts the executable at exe (a value left by a copy of the
// program elsewhere starts another one, and does not count).
bool autostartOn(const core::Path& exe);

// Writes the value for exe, or removes it; false when the registry refused.
bool setAutostart(const core::Path& exe, bool on);

} // namespace platform::win32
