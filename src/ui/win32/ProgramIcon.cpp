#include "ui/win32/ProgramIcon.h"

#include "ui/win32/resource.h"

namespace ui::win32 {

namespace {

HINSTANCE iconInstance = nullptr;

// The icon at the size the system shows it, shared by every window: loaded once, never freed.
HICON programIcon(int metric) {
    const int side = GetSystemMetrics(metric);
    return static_cast<HICON>(LoadImageW(iconInstance, MAKEINTRESOURCEW(IDI_TRELVY), IMAGE_ICON,
                                         side, side, LR_DEFAULTCOLOR | LR_SHARED));
}

LRESULT CALLBACK giveIcon(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (!(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) &&
            !SendMessageW(window, WM_GETICON, ICON_BIG, 0)) {
            static const HICON big = programIcon(SM_CXICON);
            static const HICON small = programIcon(SM_CXSMICON);
            SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
            SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void showProgramIconOnEveryWindow(HINSTANCE instance) {
    iconInstance = instance;
    // A hook of this thread alone: it sees each window of ours as it is activated, whoever
    // made it (the system's message boxes and dialogs included).
    SetWindowsHookExW(WH_CBT, giveIcon, nullptr, GetCurrentThreadId());
}

} // namespace ui::win32
