#pragma once

#include "Poll.h"

#include <string>
#include <vector>

#include <windows.h>

// A user's hands on another process's windows, through window messages. Every wait polls with
// a bound; nothing sleeps a fixed time. Messages that open a modal window (a dialog, a message
// box, a common dialog) are posted, since a sent one would not return until that window
// closes; everything else is sent, so that its effect is there when the call returns. Before a
// control is looked at or worked, its program has finished what it was doing.
namespace e2e::ui {

// The window class of dialogs and message boxes, and of pop-up menus.
inline constexpr wchar_t kDialogClass[] = L"#32770";
inline constexpr wchar_t kMenuClass[] = L"#32768";
// A message box's text is the static control with this ID.
inline constexpr int kMessageTextId = 0xFFFF;

std::wstring className(HWND window);
// The text of a window or control of any process (WM_GETTEXT).
std::wstring text(HWND window);
std::wstring text(HWND dialog, int id);

// The visible top-level windows of a process, topmost first.
std::vector<HWND> windowsOf(DWORD process);
// A visible top-level window of the process with this class and caption (any caption when
// caption is null) that is none of the known ones; nullptr when none comes within the bound.
HWND waitForWindow(DWORD process, const wchar_t* windowClass, const wchar_t* caption,
                   const std::vector<HWND>& known = {}, Millis bound = kBound);
// A top-level window of the process with this class, shown or hidden; nullptr when none comes
// within the bound.
HWND waitForAnyWindow(DWORD process, const wchar_t* windowClass, Millis bound = kBound);
// Whether the window has gone (destroyed or hidden) within the bound. A modal dialog or
// message box has gone once it is destroyed and its owner has run the code that followed it.
bool waitUntilGone(HWND window, Millis bound = kBound);

// A message box of the process, once its text is there: a dialog with the text control and
// neither an edit box nor a list, which sets it apart from the program's own dialogs.
HWND waitForMessageBox(DWORD process, Millis bound = kBound);
bool isMessageBox(HWND window);
// The buttons a message box offers (IDOK, IDCANCEL, IDYES, IDNO...), in the order of their IDs.
std::vector<int> buttonsOf(HWND box);
// The button that Enter presses in a dialog or message box (DM_GETDEFID); 0 for none.
int defaultButton(HWND dialog);
// Presses a button of a message box (or any dialog) and waits until the box has gone.
bool answer(HWND box, int button);

HWND control(HWND dialog, int id);
bool isEnabled(HWND dialog, int id);
bool isVisible(HWND dialog, int id);
bool isChecked(HWND dialog, int id);

// Clicks a button, sent: returns when its handler has run. False when the button is not there,
// hidden or disabled, as a user could not click it either.
bool click(HWND dialog, int id);
// Clicks a button, posted: for one that opens a modal window.
bool clickPosted(HWND dialog, int id);
// Replaces a text box's text, as a paste over a selection would (the box reports the change).
bool setText(HWND dialog, int id, const std::wstring& text);
// Types characters into a control one at a time (WM_CHAR), through whatever filter it has.
bool type(HWND dialog, int id, const std::wstring& text);
// Sends a key press and release (WM_KEYDOWN, WM_KEYUP) to a control.
bool key(HWND dialog, int id, UINT virtualKey);

// The entries of a combo box, its chosen index (-1 for none).
std::vector<std::wstring> entries(HWND dialog, int id);
int selection(HWND dialog, int id);
// Chooses entry index of a combo box as a pick from its list does: the selection changes and
// the dialog is told (CBN_SELCHANGE).
bool pick(HWND dialog, int id, int index);

// Closes a window through its close box (SC_CLOSE), posted.
bool close(HWND window);

// Chooses a menu item: WM_COMMAND with its ID, posted (its command may open a modal window).
bool menuCommand(HWND window, int id);
// Pops up a menu with a button of the dialog (a click sent without waiting for its answer)
// and, once the menu is there, works it from the keyboard as a user would: each entry of keys
// is a message posted to the menu, WM_KEYDOWN with a virtual key (VK_END) or WM_CHAR with an
// access key or Enter. For menus whose every item opens a window: true when the menu came up,
// went again, and a new window of the program followed.
struct MenuKey {
    UINT message;
    WPARAM key;
};
bool chooseFromPopUp(HWND dialog, int button, const std::vector<MenuKey>& keys);
// The character a password box shows for each of its own; 0 for a box that shows its text.
wchar_t passwordChar(HWND dialog, int id);

} // namespace e2e::ui
