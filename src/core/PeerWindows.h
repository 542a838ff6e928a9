#pragma once

#include "core/Clock.h"
#include "core/Target.h"
#include "core/Text.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace core {

using WindowHandle = std::uint32_t;

// A main window of a running target program and what the window system tells of its owner.
struct PeerWindow {
    WindowHandle window = 0;
    // The process that says it owns the window, 0 when it does not say.
    std::int64_t pid = 0;
    // Found by its Wine executable's name rather than by the window class.
    bool wine = false;

    bool operator==(const PeerWindow&) const = default;
};

// How to start a program again as it was started, read while it still ran: what it holds is the
// platform's own.
class PeerStart {
public:
    virtual ~PeerStart() = default;
};

// How long a look for the target's windows may take, and how long their closing may.
inline constexpr std::chrono::milliseconds findBound{5000};
inline constexpr std::chrono::milliseconds closeBound{10000};

// Finding and closing the running instances of a target program: every one of them must be
// gone before its settings file is rewritten, since each saves its own settings on the way out.
class PeerWindows {
public:
    virtual ~PeerWindows() = default;

    // Every running instance of target, one main window each, the shown ones first; nothing
    // when the window system cannot be reached within bound (read on clock).
    virtual std::vector<PeerWindow> find(const Target& target, Clock& clock,
                                         std::chrono::milliseconds bound) = 0;

    // The windows of found whose program may write file (every one when file is empty): one
    // whose file cannot be told counts as writing it.
    virtual std::vector<WindowHandle> writing(const std::vector<PeerWindow>& found,
                                              const Target& target, const Path& file) = 0;

    // Asks each window to close, one after the other, and waits until every one is gone (true,
    // also for none) or bound has passed on clock for them all (false, as for a window 0 or a
    // window system that cannot be asked).
    virtual bool close(const std::vector<WindowHandle>& windows, Clock& clock,
                       std::chrono::milliseconds bound) = 0;

    // How to start again the program of each of windows (as find gave them), read before they
    // close: one record each, or none (nullptr) for one that cannot be told or is another
    // user's, which is never started by this program.
    virtual std::vector<std::unique_ptr<PeerStart>>
    startRecords(const std::vector<PeerWindow>& windows) = 0;

    // Starts the program that start describes again, detached from this process; false when it
    // could not be started.
    virtual bool restart(const PeerStart& start) = 0;
};

} // namespace core
