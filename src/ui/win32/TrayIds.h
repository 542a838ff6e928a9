#pragma once

#include <windows.h>

// What the notification-area icon's hidden window answers to, for the program and for whoever
// drives it: its window class, the message the notification area sends it, the icon's number,
// and the commands of its menu.
namespace ui::win32::tray {

// The hidden window's class, its own so that it can be found.
inline constexpr wchar_t windowClass[] = L"TrelvyTrayWindow";
// The notification area's message about the icon: with version 4, LOWORD(lParam) is the event
// (WM_CONTEXTMENU, NIN_SELECT...), HIWORD(lParam) the icon's number.
inline constexpr UINT callbackMessage = WM_APP + 1;
inline constexpr UINT iconId = 1;

// The menu's commands: the profile at index i is firstProfile + i.
inline constexpr UINT settingsCommand = 1;
inline constexpr UINT startAtLoginCommand = 2;
inline constexpr UINT quitCommand = 3;
inline constexpr UINT firstProfile = 1000;

} // namespace ui::win32::tray
