#include "Ui.h"

#include <algorithm>

namespace e2e::ui {

namespace {

// A sent message that gives up on a program that no longer answers, so that a hung program
// fails the test instead of hanging it.
LRESULT ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(kBound.count()), &result))
        return 0;
    return static_cast<LRESULT>(result);
}

struct Search {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.process && IsWindowVisible(window))
        search.found.push_back(window);
    return TRUE;
}

BOOL CALLBACK collectChild(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

std::vector<HWND> descendants(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

// Returns once the thread of the window has done what it was doing and is back in a message
// loop: a message sent now is handled only there. A handler that shows a modal box goes on
// after the box has gone (fills the list, enables the fields, saves): a look at the window
// before that sees the old state, and a click lands on the old profile or on a disabled box.
void settle(HWND window) {
    ask(window, WM_NULL);
}

// A control that a user could click, once the program has settled: shown and enabled, in a
// window that is enabled too (not one waiting behind a modal window).
bool usable(HWND control) {
    if (!control)
        return false;
    settle(control);
    return IsWindowVisible(control) && IsWindowEnabled(control) &&
           IsWindowEnabled(GetAncestor(control, GA_ROOT));
}

} // namespace

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring text(HWND window) {
    if (!window)
        return {};
    const auto length = static_cast<std::size_t>(ask(window, WM_GETTEXTLENGTH));
    std::wstring buffer(length + 1, L'\0');
    const auto copied = static_cast<std::size_t>(
        ask(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())));
    buffer.resize(std::min(copied, length));
    return buffer;
}

std::wstring text(HWND dialog, int id) {
    return text(control(dialog, id));
}

std::vector<HWND> windowsOf(DWORD process) {
    Search search{process, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForWindow(DWORD process, const wchar_t* windowClass, const wchar_t* caption,
                   const std::vector<HWND>& known, Millis bound) {
    HWND match = nullptr;
    poll(
        [&] {
            for (HWND window : windowsOf(process)) {
                if (std::find(known.begin(), known.end(), window) != known.end())
                    continue;
                if (windowClass && className(window) != windowClass)
                    continue;
                if (caption && text(window) != caption)
                    continue;
                match = window;
                return true;
            }
            return false;
        },
        bound);
    return match;
}

HWND waitForAnyWindow(DWORD process, const wchar_t* windowClass, Millis bound) {
    HWND match = nullptr;
    poll(
        [&] {
            HWND window = nullptr;
            while ((window = FindWindowExW(nullptr, window, windowClass, nullptr))) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == process) {
                    match = window;
                    return true;
                }
            }
            return false;
        },
        bound);
    return match;
}

bool waitUntilGone(HWND window, Millis bound) {
    // A modal box hides while its loop still runs, and the code that showed it goes on only
    // once the box is destroyed: then its owner is waited for until that code has run.
    const HWND owner = GetWindow(window, GW_OWNER);
    const bool modal = owner && className(window) == kDialogClass;
    if (!poll([&] { return !IsWindow(window) || (!modal && !IsWindowVisible(window)); }, bound))
        return false;
    if (owner)
        settle(owner);
    return true;
}

bool isMessageBox(HWND window) {
    if (className(window) != kDialogClass || !GetDlgItem(window, kMessageTextId))
        return false;
    for (HWND child : descendants(window)) {
        const std::wstring kind = className(child);
        if (kind == L"Edit" || kind == L"ComboBox" || kind == L"ListBox")
            return false;
    }
    return true;
}

HWND waitForMessageBox(DWORD process, Millis bound) {
    HWND match = nullptr;
    poll(
        [&] {
            // Found once its text is in: a box is shown while it is still being filled.
            for (HWND window : windowsOf(process)) {
                if (isMessageBox(window) && !text(window, kMessageTextId).empty()) {
                    match = window;
                    return true;
                }
            }
            return false;
        },
        bound);
    return match;
}

std::vector<int> buttonsOf(HWND box) {
    std::vector<int> buttons;
    for (const int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        const HWND button = GetDlgItem(box, id);
        if (button && IsWindowVisible(button))
            buttons.push_back(id);
    }
    return buttons;
}

int defaultButton(HWND dialog) {
    // A message box marks its default button by style alone (Wine answers DM_GETDEFID with
    // IDOK there, whatever its buttons).
    for (HWND child : descendants(dialog)) {
        if (className(child) == L"Button" &&
            (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return GetDlgCtrlID(child);
    }
    const LRESULT answer = ask(dialog, DM_GETDEFID);
    return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
}

bool answer(HWND box, int button) {
    return clickPosted(box, button) && waitUntilGone(box);
}

HWND control(HWND dialog, int id) {
    return dialog ? GetDlgItem(dialog, id) : nullptr;
}

bool isEnabled(HWND dialog, int id) {
    const HWND item = control(dialog, id);
    if (!item)
        return false;
    settle(item);
    return IsWindowEnabled(item);
}

bool isVisible(HWND dialog, int id) {
    const HWND item = control(dialog, id);
    if (!item)
        return false;
    settle(item);
    return IsWindowVisible(item);
}

bool isChecked(HWND dialog, int id) {
    return ask(control(dialog, id), BM_GETCHECK) == BST_CHECKED;
}

bool click(HWND dialog, int id) {
    const HWND button = control(dialog, id);
    if (!usable(button))
        return false;
    ask(button, BM_CLICK);
    return true;
}

bool clickPosted(HWND dialog, int id) {
    const HWND button = control(dialog, id);
    return usable(button) && PostMessageW(button, BM_CLICK, 0, 0);
}

bool setText(HWND dialog, int id, const std::wstring& value) {
    const HWND box = control(dialog, id);
    if (!usable(box))
        return false;
    return ask(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str())) != 0;
}

bool type(HWND dialog, int id, const std::wstring& value) {
    const HWND box = control(dialog, id);
    if (!usable(box))
        return false;
    for (const wchar_t c : value)
        ask(box, WM_CHAR, c, 1);
    return true;
}

bool key(HWND dialog, int id, UINT virtualKey) {
    const HWND target = control(dialog, id);
    if (!usable(target))
        return false;
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    ask(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    ask(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30));
    return true;
}

std::vector<std::wstring> entries(HWND dialog, int id) {
    const HWND combo = control(dialog, id);
    std::vector<std::wstring> names;
    const auto count = ask(combo, CB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = ask(combo, CB_GETLBTEXTLEN, i);
        std::wstring name(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        const auto copied = ask(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()));
        name.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
        names.push_back(name);
    }
    return names;
}

int selection(HWND dialog, int id) {
    const HWND combo = control(dialog, id);
    return combo ? static_cast<int>(ask(combo, CB_GETCURSEL)) : -1;
}

bool pick(HWND dialog, int id, int index) {
    const HWND combo = control(dialog, id);
    if (!usable(combo) || ask(combo, CB_SETCURSEL, index) != index)
        return false;
    ask(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    return true;
}

bool close(HWND window) {
    return window && PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool menuCommand(HWND window, int id) {
    return window && PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

namespace {

enum class PopUp { Failed, Missed, Chosen };

// One pop-up of the menu, worked from the keyboard: Chosen when it came up and went again,
// Missed when it had gone before it could be worked.
PopUp popUpOnce(HWND dialog, int button, DWORD process, const std::vector<MenuKey>& keys) {
    const HWND pressed = control(dialog, button);
    if (!usable(pressed))
        return PopUp::Failed;
    // Wine reads the X server's focus changes late while the program is kept busy: the focus
    // that went to a box that has since closed, read once the menu is up, ends the menu at
    // once, unseen. The click goes as a sent message that is not waited for, so that the one
    // of settle() comes after it and is answered from the menu's loop, the menu shown, or
    // after the click's handler has returned, the menu gone.
    if (!SendNotifyMessageW(pressed, BM_CLICK, 0, 0))
        return PopUp::Failed;
    settle(dialog);
    const HWND menu = waitForWindow(process, kMenuClass, nullptr, {}, Millis(0));
    if (!menu)
        return PopUp::Missed;
    // Wine sends a tracked menu a mouse move when windows come and go under the pointer, and a
    // move outside the menu clears its selection, between a key that selects and Enter. The
    // pointer rests on the last item, the one that End selects, so such a move keeps it.
    RECT area{};
    if (GetWindowRect(menu, &area))
        SetCursorPos((area.left + area.right) / 2, area.bottom - 8);
    // Keys that reach the menu before its owner is tracking it are lost, more often on a busy
    // machine: they are sent again until the menu goes. Each set of keys chooses the same item
    // however often it comes.
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < until) {
        for (const MenuKey& key : keys)
            PostMessageW(menu, key.message, key.key, 1);
        if (waitUntilGone(menu, Millis(1500)))
            return PopUp::Chosen;
    }
    return IsWindow(menu) ? PopUp::Failed : PopUp::Chosen;
}

} // namespace

bool chooseFromPopUp(HWND dialog, int button, const std::vector<MenuKey>& keys) {
    DWORD process = 0;
    GetWindowThreadProcessId(dialog, &process);
    // A window of another program that comes up while the menu is open (CTest runs two at once)
    // ends the menu without a choice: then no window follows it, and the menu is opened again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::vector<HWND> before = windowsOf(process);
        const PopUp popUp = popUpOnce(dialog, button, process, keys);
        if (popUp == PopUp::Failed)
            return false;
        if (popUp == PopUp::Missed)
            continue;
        const bool followed =
            waitForWindow(process, nullptr, nullptr, before, Millis(5000)) != nullptr;
        if (followed)
            return true;
    }
    return false;
}

wchar_t passwordChar(HWND dialog, int id) {
    return static_cast<wchar_t>(ask(control(dialog, id), EM_GETPASSWORDCHAR));
}

} // namespace e2e::ui
