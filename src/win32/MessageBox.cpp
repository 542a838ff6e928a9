#include "win32/MessageBox.h"

#include "core/StringTable.h"

#include <string>

namespace win32ui {

int messageBox(HWND owner, core::TextView text, int style) {
    const std::wstring body(text.begin(), text.end());
    const std::wstring title(core::strings::Str4005.begin(), core::strings::Str4005.end());
    // A box before any window of ours (WWWC's question at start) comes to the front.
    const UINT flags = static_cast<UINT>(style) | (owner ? 0u : UINT(MB_SETFOREGROUND));
    return MessageBoxW(owner, body.c_str(), title.c_str(), flags);
}

} // namespace win32ui
