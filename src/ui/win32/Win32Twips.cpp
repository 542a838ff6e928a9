#include "ui/win32/Win32Twips.h"

namespace ui::win32 {

namespace {

BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM parameter) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& area = info.rcWork;
        reinterpret_cast<core::ScreenLayout*>(parameter)->workAreas.push_back(
            {area.left, area.top, area.right - area.left, area.bottom - area.top});
    }
    return TRUE;
}

} // namespace

int twipsToPixels(int twips, int dpi) {
    return MulDiv(twips, dpi, 1440);
}

RECT twipsToPixels(const TwipsRect& twips, int dpi) {
    const int left = twipsToPixels(twips.left, dpi);
    const int top = twipsToPixels(twips.top, dpi);
    return {left, top, left + twipsToPixels(twips.width, dpi),
            top + twipsToPixels(twips.height, dpi)};
}

int windowDpi(HWND window) {
    // Windows 10's per-window answer, looked up so that older systems still run the program.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (window && getDpiForWindow) {
        if (const UINT dpi = getDpiForWindow(window))
            return static_cast<int>(dpi);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

core::ScreenLayout screenLayout(int dpi) {
    core::ScreenLayout layout;
    layout.twipsPerPixelX = 1440.0 / dpi;
    layout.twipsPerPixelY = 1440.0 / dpi;
    EnumDisplayMonitors(nullptr, nullptr, addWorkArea, reinterpret_cast<LPARAM>(&layout));
    return layout;
}

} // namespace ui::win32
