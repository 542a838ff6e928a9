#pragma once

#include "core/Text.h"

#include <windows.h>

namespace win32ui {

// The input box: prompt, a one-line field holding defaultText, OK and キャンセル, modal over
// owner. The field's text on OK, the empty text on a cancel (the two cannot be told apart).
core::Text inputBox(HWND owner, core::TextView prompt, core::TextView title,
                    core::TextView defaultText = {});

// A control's text, and setting it.
core::Text controlText(HWND control);
void setControlText(HWND control, core::TextView text);

} // namespace win32ui
