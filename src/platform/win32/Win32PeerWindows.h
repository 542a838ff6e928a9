#pragma once

#include "core/PeerWindows.h"

namespace platform::win32 {

// The target's main windows on this desktop.
//
// find: every top-level window of the target's window class (compared as Windows compares
// class names, ignoring case), hidden ones too, one a process, a shown one before a hidden one
// of the same process and the shown ones first.
//
// writing: every one of them. Windows does not tell which file a program writes, and a WWWC
// can be started with another settings file than the one in its folder.
//
// close: each window in turn is asked to close with WM_CLOSE, posted, and its process is
// waited for, not the window alone: WWWC writes its settings after its window is gone. A
// window that is disabled has a dialog of its own open (WWWC asks something): the request waits
// until the user has answered it, within the bound, as a close button would.
//
// startRecords: when the process runs as this user, its image path (QueryFullProcessImageNameW)
// and, read from its memory, its command line and working folder; restart starts that image
// again with the arguments that followed the command line's first word, in that folder (the
// image's when it is gone or could not be read), inheriting no handle.
class Win32PeerWindows final : public core::PeerWindows {
public:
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
};

} // namespace platform::win32
