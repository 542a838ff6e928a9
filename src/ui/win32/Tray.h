#pragma once

#include "ui/win32/AppContext.h"

#include "core/FileSystem.h"

// The notification-area icon (trelvy.exe --tray): the core's tray model drawn as an icon, a
// tooltip and a pop-up menu, on a hidden window of its own.
namespace ui::win32 {

// Shows the icon and runs until its 終了(X), or until the hidden window is closed; silent: WWWC
// is closed without the question. Returns the exit status.
int runTray(AppContext& app, core::FileSystem& files, bool silent);

} // namespace ui::win32
