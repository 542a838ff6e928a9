#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {

using WindowHandle = std::uint32_t;

// A main window of the peer program and what the X server tells of its owner.
struct PeerWindow {
    WindowHandle window = 0;
    // The process that says it owns the window (_NET_WM_PID), 0 when it does not say.
    std::int64_t pid = 0;
    // Found by its Wine executable's name rather than by the window class.
    bool wine = false;
};

// Every running instance of the peer program, one main window each, the shown ones first;
// nothing without an X display. A main window is a top-level window whose WM_CLASS instance or
// class equals className, or equals wineExecutable ignoring ASCII case (Wine names a Win32
// program's X windows after its executable, never after the window class), and that is neither
// override-redirect (Wine's hidden IME window) nor transient (a dialog). Of the windows of one
// process (or, without a pid, of one X client) a mapped one is taken before a hidden one. An
// empty name matches nothing. bound limits the whole call, connecting to the display included:
// a display that does not answer in time counts as no display.
std::vector<PeerWindow> findPeerWindows(const QString& className, const QString& wineExecutable,
                                        std::chrono::milliseconds bound = std::chrono::seconds(5));

// The first of findPeerWindows, or 0 when there is none.
WindowHandle findPeerWindow(const QString& className, const QString& wineExecutable = QString());
WindowHandle findPeerWindow(const QString& className, const QString& wineExecutable,
                            std::chrono::milliseconds bound);

// The windows of found whose program may write the file target (every one when target is
// empty): a program under Wine writes settingsName in its own program folder
// (wineProgramWrites, with the process entries under procRoot), and one whose file cannot be
// told, or that is no Wine program, counts as writing it.
std::vector<WindowHandle> windowsWriting(const std::vector<PeerWindow>& found,
                                         const QString& wineExecutable, const QString& settingsName,
                                         const QString& target,
                                         const QString& procRoot = QStringLiteral("/proc"));

// Asks each window to close (WM_DELETE_WINDOW when it takes part in that protocol, else its
// client is disconnected), one after the other, each once the one before is gone, and returns
// once every one is gone, or when bound (10 seconds unless given) has passed for them all.
// Returns true when all are gone (also for none); false when one is still there, one is 0, or
// the display cannot be asked.
bool closePeerWindows(const std::vector<WindowHandle>& windows,
                      std::chrono::milliseconds bound = std::chrono::seconds(10));

// The same for one window.
bool closePeerWindow(WindowHandle window);
bool closePeerWindow(WindowHandle window, std::chrono::milliseconds bound);

} // namespace platform
