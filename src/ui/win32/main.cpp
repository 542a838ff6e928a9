#include "ui/win32/modMain.h"

#include "platform/win32/SystemLibraries.h"

#include <windows.h>

// The program's entry, a window-subsystem program with a Unicode command line.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before anything can load a DLL: from here on only the system's folder is searched.
    platform::win32::restrictDllSearch();
    return ui::win32::Main(instance, ui::win32::commandLineText());
}
