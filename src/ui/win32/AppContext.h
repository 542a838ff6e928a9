#pragma once

#include "core/Clock.h"
#include "core/CodePage.h"
#include "core/IniStore.h"
#include "core/PeerWindows.h"
#include "core/TextCase.h"

#include <windows.h>

// What the windows of the Windows front end read, write and ask, made once by the program and
// handed to each window, so that no window reaches for program-wide state.
namespace ui::win32 {

struct AppContext {
    HINSTANCE instance = nullptr;
    core::IniStore& store;
    // trelvy.ini, beside the executable.
    core::Path settingsPath;
    // trelvy.ini's code page, with the core's lossless rule: the system's ANSI code page, or
    // UTF-8 for a file in UTF-8 (one from a Linux machine).
    const core::CodePage& codePage;
    // wwwc.ini's: the ANSI code page, which WWWC reads it in.
    const core::CodePage& wwwcCodePage;
    const core::TextCase& textCase;
    core::PeerWindows& peers;
    core::Clock& clock;
};

} // namespace ui::win32
