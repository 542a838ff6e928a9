#include "win32/modMain.h"

#include <windows.h>

// The program's entry, a window-subsystem program with a Unicode command line.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return win32ui::Main(instance, win32ui::commandLineText());
}
