#pragma once

#include "core/Text.h"

#include <cstddef>
#include <functional>
#include <optional>

#include <windows.h>

namespace ui::win32 {

// What a one-line box takes when an edit makes its text text: the text to keep (the cursor
// moved with it), or nothing to refuse the edit (core::lineInput and its kin).
using LineRule = std::function<std::optional<core::Text>(core::TextView text, std::size_t& cursor)>;

// The input box: prompt, a one-line field holding defaultText, OK and キャンセル, modal over
// owner. The field's text on OK, the empty text on a cancel (the two cannot be told apart).
// What is typed or pasted goes through rule; without one, line breaks alone are taken out.
core::Text inputBox(HWND owner, core::TextView prompt, core::TextView title,
                    core::TextView defaultText = {}, const LineRule& rule = {});

// Puts the edit just made to field (EN_CHANGE) through rule, before being the field's text
// until then: an edit that the rule refuses is undone with a beep, the caret back where the
// typing went in, as a toolkit's validator refuses it; one that it takes keeps what the rule
// left. Only an edit of a text that the rule takes is refused: a text shown from a file that the
// rule would refuse may still be put right. Returns whether the edit was taken; before then
// holds the field's text.
bool takeEdit(HWND field, core::Text& before, const LineRule& rule);

// A control's text, and setting it.
core::Text controlText(HWND control);
void setControlText(HWND control, core::TextView text);

} // namespace ui::win32
