#pragma once

#include "core/WindowPlacement.h"

#include <windows.h>

// Twips, the unit of the design's layouts and of the stored window position, and the screen's
// pixels: 1440 twips an inch, 15 a pixel at 96 dpi.
namespace ui::win32 {

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The one conversion of a layout's twips to the pixels of a screen of dpi dots per inch.
int twipsToPixels(int twips, int dpi);
RECT twipsToPixels(const TwipsRect& twips, int dpi);

// The dots per inch that window is shown at (the system's, where the system cannot tell a
// window's own).
int windowDpi(HWND window);

// Twips per pixel at dpi, and the work area of each screen in pixels.
core::ScreenLayout screenLayout(int dpi);

} // namespace ui::win32
