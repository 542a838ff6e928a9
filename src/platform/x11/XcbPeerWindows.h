#pragma once

#include "core/PeerWindows.h"
#include "core/WindowPlacement.h"

namespace platform::x11 {

// The target's windows on the X server that DISPLAY names, looked for and closed through a
// connection of this program's own (the one the display check kept, else one per call).
//
// find: every running instance, one main window each, the shown ones first; nothing without an
// X display. A main window is a top-level window whose WM_CLASS instance or class equals the
// target's window class, or equals its executable ignoring ASCII case (Wine names a Win32
// program's X windows after its executable, never after the window class), and that is neither
// override-redirect (Wine's hidden IME window) nor transient (a dialog). Of the windows of one
// process (_NET_WM_PID) or, without a pid, of one X client, a mapped one is taken before a
// hidden one. An empty name matches nothing. bound limits the whole call, connecting to the
// display included: a display that does not answer in time counts as no display.
//
// writing: a program under Wine writes the target's settings file in its own program folder
// (platform::posix::wineProgramWrites, with the process entries under procRoot); one whose file
// cannot be told, or that is no Wine program (found by its window class), counts as writing it.
//
// startRecords: a Wine program's command line, working folder and WINEPREFIX, read from its
// process's entries (_NET_WM_PID, which Wine sets) when it is this user's and runs the target's
// executable; restart runs it again under wine (platform::posix::startWineProgram).
//
// close: each window is asked to close (WM_DELETE_WINDOW when it takes part in that protocol,
// else its client is disconnected), one after the other, each once the one before is gone.
class XcbPeerWindows final : public core::PeerWindows {
public:
    explicit XcbPeerWindows(core::Path procRoot = "/proc");

    std::vector<core::PeerWindow> find(const core::Target& target, core::Clock& clock,
                                       std::chrono::milliseconds bound) override;
    std::vector<core::WindowHandle> writing(const std::vector<core::PeerWindow>& found,
                                            const core::Target& target,
                                            const core::Path& file) override;
    bool close(const std::vector<core::WindowHandle>& windows, core::Clock& clock,
               std::chrono::milliseconds bound) override;
    std::vector<std::unique_ptr<core::PeerStart>>
    startRecords(const std::vector<core::PeerWindow>& windows) override;
    bool restart(const core::PeerStart& start) override;

private:
    core::Path m_procRoot;
    // The executable of the target last looked for: startRecords checks each process against it.
    std::string m_executable;
};

// Where a shown window stands: its frame's top-left corner in the root window's pixels, and
// the height of the frame above the window, its title bar (0 without a window manager).
struct FramePlace {
    core::Point corner;
    int titleHeight = 0;
};

// The places of those of windows that are shown (hidden and gone ones are left out), on the X
// server that DISPLAY names; nothing without one. bound limits the whole call.
std::vector<FramePlace> shownFramePlaces(const std::vector<core::WindowHandle>& windows,
                                         core::Clock& clock, std::chrono::milliseconds bound);

} // namespace platform::x11
