#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

namespace platform {

using WindowHandle = std::uint32_t;

// The peer program's main window, or 0 when there is none (and always 0 without an X display):
// a top-level window whose WM_CLASS instance or class equals className, or equals
// wineExecutable ignoring ASCII case (Wine names a Win32 program's X windows after its
// executable, never after the window class). Override-redirect windows (Wine's hidden IME
// window) and transient ones (dialogs) are not main windows; a mapped window is preferred to a
// hidden one. An empty name matches nothing.
WindowHandle findPeerWindow(const QString& className, const QString& wineExecutable = QString());

// Asks the window to close (WM_DELETE_WINDOW when it takes part in that protocol, else its
// client is disconnected) and returns once the window is gone, or after 10 seconds at most.
// Returns true when the window is gone; false when it is still there or the display cannot be
// asked.
bool closePeerWindow(WindowHandle window);

// The same with another bound on the whole call, connecting to the display included. A display
// that does not answer in time counts as no display.
WindowHandle findPeerWindow(const QString& className, const QString& wineExecutable,
                            std::chrono::milliseconds bound);
bool closePeerWindow(WindowHandle window, std::chrono::milliseconds bound);

} // namespace platform
