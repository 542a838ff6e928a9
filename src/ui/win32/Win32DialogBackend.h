#pragma once

#include "core/DialogBackend.h"

#include <windows.h>

namespace ui::win32 {

// A window handle as clsDialog's records carry it, and back: Win32 handles keep their meaning
// in 32 bits, sign-extended.
core::WindowId windowId(HWND window);
HWND windowHandle(core::WindowId id);

// clsDialog's dialogs as Windows' own: the common dialogs of comdlg32, the preview variant of
// msvfw32 and the shell's icon picker. Every text goes as UTF-16, never through the ANSI code page.
class Win32DialogBackend final : public core::DialogBackend {
public:
    int getOpenFileName(core::OpenFileNameRecord& ofn) override;
    // Falls back to the plain open dialog where msvfw32 has no GetOpenFileNamePreviewW.
    int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override;
    int chooseColor(core::ChooseColorRecord& cc) override;
    int chooseFont(core::ChooseFontRecord& cf) override;
    int pickIconDlg(core::PickIconRecord& pick) override;
    int logPixelsY(core::WindowId hwnd) override;
    int getVersionEx(core::OsVersionInfo& info) override;
};

// The process's current folder, where clsDialog starts.
core::Text currentFolder();

} // namespace ui::win32
