#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

namespace platform {

using WindowHandle = std::uint32_t;

// The top-level window whose WM_CLASS instance or class equals className, or 0 when there is
// none (and always 0 without an X display).
WindowHandle findPeerWindow(const QString& className);

// Asks the window to close (WM_DELETE_WINDOW when it takes part in that protocol, else its
// client is disconnected) and returns once the window is gone, or after 10 seconds at most.
// Returns true when the window is gone.
bool closePeerWindow(WindowHandle window);

// The same with another bound on the whole call, connecting to the display included. A display
// that does not answer in time counts as no display.
WindowHandle findPeerWindow(const QString& className, std::chrono::milliseconds bound);
bool closePeerWindow(WindowHandle window, std::chrono::milliseconds bound);

} // namespace platform
