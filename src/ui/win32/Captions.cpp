#include "ui/win32/Captions.h"

#include <algorithm>
#include <string>

namespace ui::win32 {

int captionWidth(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)), L'\0');
    GetWindowTextW(control, text.data(), static_cast<int>(text.size() + 1));
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    const bool label = lstrcmpiW(kind, L"Static") == 0;
    const HDC dc = GetDC(control);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | (label && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    int width = needed.right - needed.left;
    const LONG type = style & BS_TYPEMASK;
    if (!label && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX))
        width += GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2;
    return width;
}

RECT placeInParent(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

namespace {

// The height that places control anew: a drop-down list's window height holds its open list.
int placingHeight(HWND control, const RECT& place) {
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    RECT dropped{};
    if (lstrcmpiW(kind, L"ComboBox") == 0 &&
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped))) {
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&dropped), 2);
        if (dropped.bottom > place.bottom)
            return dropped.bottom - place.top;
    }
    return place.bottom - place.top;
}

} // namespace

int fitCaption(HWND caption, HWND next, int gap) {
    RECT place = placeInParent(caption);
    const int width = captionWidth(caption);
    if (width > place.right - place.left) {
        place.right = place.left + width;
        SetWindowPos(caption, nullptr, 0, 0, width, place.bottom - place.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (next)
        moveLeftEdge(next, place.right + gap);
    return place.right;
}

void moveLeftEdge(HWND box, int left) {
    const RECT place = placeInParent(box);
    if (left > place.left)
        SetWindowPos(box, nullptr, left, place.top, place.right - left, placingHeight(box, place),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace ui::win32
