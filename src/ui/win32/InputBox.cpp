#include "ui/win32/InputBox.h"

#include "core/SettingsEdit.h"
#include "core/StringTable.h"
#include "ui/win32/SettingsIds.h"

#include <algorithm>

namespace ui::win32 {

namespace {

struct InputRequest {
    core::TextView prompt;
    core::TextView title;
    core::TextView defaultText;
    const LineRule& rule;
    core::Text shown; // the field's text as last taken
    core::Text answer;
};

// What the box asks for is one line: line breaks that arrive pasted go.
std::optional<core::Text> oneLine(core::TextView text, std::size_t& cursor) {
    core::Text kept(text);
    core::stripLineBreaks(kept, cursor);
    return kept;
}

const wchar_t* wide(const core::Text& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

INT_PTR CALLBACK inputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* request = reinterpret_cast<InputRequest*>(lParam);
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        // Without a title of its own the box carries the program's.
        setControlText(box, request->title.empty() ? core::strings::Str4005 : request->title);
        setControlText(GetDlgItem(box, IDC_INPUTPROMPT), request->prompt);
        HWND field = GetDlgItem(box, IDC_INPUTTEXT);
        request->shown = core::Text(request->defaultText);
        setControlText(field, request->defaultText);
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        return FALSE;
    }
    case WM_COMMAND: {
        auto* request = reinterpret_cast<InputRequest*>(GetWindowLongPtrW(box, DWLP_USER));
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_INPUTOK:
            request->answer = controlText(GetDlgItem(box, IDC_INPUTTEXT));
            EndDialog(box, IDOK);
            return TRUE;
        case IDCANCEL:
        case IDC_INPUTCANCEL:
            EndDialog(box, IDCANCEL);
            return TRUE;
        case IDC_INPUTTEXT:
            if (HIWORD(wParam) == EN_CHANGE)
                takeEdit(reinterpret_cast<HWND>(lParam), request->shown,
                         request->rule ? request->rule : LineRule(oneLine));
            return TRUE;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return FALSE;
}

} // namespace

core::Text inputBox(HWND owner, core::TextView prompt, core::TextView title,
                    core::TextView defaultText, const LineRule& rule) {
    InputRequest request{prompt, title, defaultText, rule, {}, {}};
    const INT_PTR pressed =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_INPUTBOX), owner,
                        inputBoxProc, reinterpret_cast<LPARAM>(&request));
    return pressed == IDOK ? request.answer : core::Text();
}

bool takeEdit(HWND field, core::Text& before, const LineRule& rule) {
    const core::Text typed = controlText(field);
    DWORD start = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    std::size_t cursor = start;
    std::optional<core::Text> kept = rule(typed, cursor);
    std::size_t unused = 0;
    if (!kept && rule(before, unused)) {
        // The caret goes back by what the edit added: after a typed character, where it was.
        const std::size_t added = typed.size() > before.size() ? typed.size() - before.size() : 0;
        const std::size_t caret = std::min(before.size(), start > added ? start - added : 0);
        const core::Text restored = before;
        setControlText(field, restored);
        before = restored;
        SendMessageW(field, EM_SETSEL, caret, caret);
        MessageBeep(MB_OK);
        return false;
    }
    if (!kept) {
        cursor = start;
        kept = oneLine(typed, cursor);
    }
    before = *kept;
    if (*kept != typed) {
        setControlText(field, *kept);
        SendMessageW(field, EM_SETSEL, cursor, cursor);
    }
    return true;
}

core::Text controlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    core::Text text(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void setControlText(HWND control, core::TextView text) {
    SetWindowTextW(control, wide(core::Text(text)));
}

} // namespace ui::win32
