#pragma once

#include "ui/win32/AppContext.h"

#include "core/DialogBackend.h"
#include "core/Text.h"

#include <functional>
#include <vector>

#include <windows.h>

namespace ui::win32 {

// Called after each Apply that reached trelvy.ini: the new profile list as the main window shows
// it and its chosen entry (-1 when the list is empty).
using ProfilesApplied = std::function<void(const std::vector<core::Text>& names, int current)>;

// The settings window frmSet, shown modally over owner with entry current of names chosen; it
// returns when the window closes.
void showSettings(HWND owner, AppContext& app, const std::vector<core::Text>& names, int current,
                  const ProfilesApplied& profilesApplied);

// The same window without its modal loop, over the dialogs given (tests script them): the
// window is destroyed by OK, Cancel and its close box.
HWND createSettings(HWND owner, AppContext& app, const std::vector<core::Text>& names, int current,
                    const ProfilesApplied& profilesApplied, core::DialogBackend& dialogs);

} // namespace ui::win32
