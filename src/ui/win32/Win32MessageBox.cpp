#include "ui/win32/Win32MessageBox.h"

#include "core/MessageStyle.h"
#include "core/StringTable.h"

#include <string>

namespace ui::win32 {

namespace {

// The core's styles and answers are the system's own numbers: a style goes to the system as it
// is, and the system's answer comes back as the core's.
static_assert(core::box::ok == MB_OK && core::box::okCancel == MB_OKCANCEL &&
              core::box::yesNoCancel == MB_YESNOCANCEL && core::box::yesNo == MB_YESNO);
static_assert(core::box::stop == MB_ICONHAND && core::box::question == MB_ICONQUESTION &&
              core::box::exclamation == MB_ICONEXCLAMATION &&
              core::box::information == MB_ICONINFORMATION);
static_assert(core::box::secondDefault == MB_DEFBUTTON2 &&
              core::box::thirdDefault == MB_DEFBUTTON3);
static_assert(core::box::answerOk == IDOK && core::box::answerCancel == IDCANCEL &&
              core::box::answerYes == IDYES && core::box::answerNo == IDNO);

} // namespace

int messageBox(HWND owner, core::TextView text, int style) {
    const std::wstring body(text.begin(), text.end());
    const std::wstring title(core::strings::Str4005.begin(), core::strings::Str4005.end());
    // A box before any window of ours (WWWC's question at start) comes to the front.
    const UINT flags = static_cast<UINT>(style) | (owner ? 0u : UINT(MB_SETFOREGROUND));
    return MessageBoxW(owner, body.c_str(), title.c_str(), flags);
}

} // namespace ui::win32
