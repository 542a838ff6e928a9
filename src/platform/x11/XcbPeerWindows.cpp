#include "platform/x11/XcbPeerWindows.h"

#include "platform/x11/Display.h"
#include "platform/x11/XcbLibrary.h"

#include "platform/posix/DetachedStart.h"
#include "platform/posix/WineFiles.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform::x11 {

namespace {

using core::PeerWindow;
using core::WindowHandle;
using std::chrono::milliseconds;

// Requests sent before their replies are collected: one round trip for many windows.
constexpr std::size_t kBatch = 256;
// A desktop with more top-level windows than this is not searched further.
constexpr std::size_t kMaxWindows = 20000;
// Between two checks that the window still exists, in case its destruction was not reported.
constexpr milliseconds kRecheck{250};
// WM_CLASS is two short names; _NET_CLIENT_LIST one 32-bit id per managed window.
constexpr std::uint32_t kClassLength = 1024;
constexpr std::uint32_t kListLength = kMaxWindows;

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// When a call's bound runs out, on the clock that its waits read.
struct Deadline {
    core::Clock& clock;
    core::Clock::TimePoint at;
};

// Between two looks at the connection while waiting: how late an answer is noticed.
constexpr milliseconds kPollStep{1};

// How long a system wait of one step lasts: a step on the real clock, none on a test clock,
// whose time passes only when it is told to.
int realStep(const core::Clock& clock) {
    return dynamic_cast<const core::SteadyClock*>(&clock) ? static_cast<int>(kPollStep.count()) : 0;
}

// After a system wait of up to one step that began at before: the step has passed on clock. The
// real clock saw it pass during the wait; a test clock, which does not move by itself, is moved.
void passStep(core::Clock& clock, core::Clock::TimePoint before) {
    const auto passed = clock.now() - before;
    if (passed < kPollStep) {
        clock.sleepFor(std::chrono::ceil<milliseconds>(kPollStep - passed));
    }
}

int millisecondsLeft(const Deadline& deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline.at - deadline.clock.now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// A connection of our own to the display named by DISPLAY, whatever Qt itself talks to: the
// one the display check kept for the run, else one for this call. (Qt's own cannot serve: its
// reader thread takes the events that closing a window waits for.)
class Display {
public:
    // Null without DISPLAY, when the server refuses us, or when it does not answer in time.
    static std::unique_ptr<Display> open(const Deadline& deadline);
    ~Display() {
        if (m_owned)
            xcb().disconnect(m_conn);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    xcb_connection_t* conn() const { return m_conn; }
    bool broken() const { return xcb().connection_has_error(m_conn) != 0; }

    // The reply to a request, or null when the server answered with an error, broke the
    // connection or did not answer before the deadline. error (when given) tells those apart.
    template <typename T>
    Reply<T> reply(unsigned int sequence, const Deadline& deadline, bool* error = nullptr) {
        if (error) {
            *error = false;
        }
        xcb().flush(m_conn);
        for (;;) {
            void* raw = nullptr;
            xcb_generic_error_t* err = nullptr;
            if (xcb().poll_for_reply(m_conn, sequence, &raw, &err)) {
                Reply<xcb_generic_error_t> errorHolder(err);
                if (error) {
                    *error = err != nullptr;
                }
                return Reply<T>(static_cast<T*>(raw));
            }
            if (broken() || !waitForInput(deadline)) {
                xcb().discard_reply(m_conn, sequence);
                return nullptr;
            }
        }
    }

    // Waits until the server sends something, cap has passed or the deadline passes (false
    // then). The wait is the clock's, a step at a time, so that a test clock can run it out.
    bool waitForInput(const Deadline& deadline, milliseconds cap = milliseconds::max()) {
        const int left = millisecondsLeft(deadline);
        if (left == 0) {
            return false;
        }
        pollfd fd{xcb().get_file_descriptor(m_conn), POLLIN, 0};
        const auto until = deadline.clock.now() + std::min(milliseconds(left), cap);
        for (;;) {
            const auto before = deadline.clock.now();
            if (before >= until) {
                break;
            }
            // On the real clock the system's wait wakes at the server's answer, at once; a test
            // clock only looks and moves on.
            if (::poll(&fd, 1, realStep(deadline.clock)) != 0) {
                break;
            }
            passStep(deadline.clock, before);
        }
        return true;
    }

    xcb_atom_t atom(const char* name, const Deadline& deadline) {
        const auto cookie =
            xcb().intern_atom(m_conn, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
        const auto r = reply<xcb_intern_atom_reply_t>(cookie.sequence, deadline);
        return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::vector<xcb_window_t> roots() const {
        std::vector<xcb_window_t> result;
        for (auto it = xcb().setup_roots_iterator(xcb().get_setup(m_conn)); it.rem;
             xcb().screen_next(&it)) {
            result.push_back(it.data->root);
        }
        return result;
    }

private:
    Display(xcb_connection_t* conn, bool owned) : m_conn(conn), m_owned(owned) {}
    xcb_connection_t* m_conn;
    bool m_owned;
};

std::unique_ptr<Display> Display::open(const Deadline& deadline) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        return nullptr;
    }
    if (!loadXcb()) {
        return nullptr;
    }
    if (xcb_connection_t* kept = keptConnection()) {
        return std::unique_ptr<Display>(new Display(kept, false));
    }
    // xcb_connect blocks until the server has answered, and an unreachable host or a stopped
    // server never answers: connect on a helper thread and abandon it after the deadline.
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        xcb_connection_t* conn = nullptr;
    };
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, display = std::string(name)] {
        xcb_connection_t* conn = xcb().connect(display.c_str(), nullptr);
        std::lock_guard lock(attempt->mutex);
        if (attempt->abandoned) {
            xcb().disconnect(conn);
            return;
        }
        attempt->conn = conn;
        attempt->finished = true;
        attempt->done.notify_all();
    }).detach();

    // Looked at a step at a time on the clock, so that a test clock can run the bound out; the
    // connecting thread wakes the wait as soon as it is done.
    std::unique_lock lock(attempt->mutex);
    while (!attempt->finished) {
        const int left = millisecondsLeft(deadline);
        if (left == 0) {
            attempt->abandoned = true;
            return nullptr;
        }
        const auto before = deadline.clock.now();
        attempt->done.wait_for(lock, milliseconds(realStep(deadline.clock)));
        if (!attempt->finished) {
            lock.unlock();
            passStep(deadline.clock, before);
            lock.lock();
        }
    }
    std::unique_ptr<Display> display(new Display(attempt->conn, true));
    if (display->broken()) {
        return nullptr;
    }
    return display;
}

// Children of each window, in stacking order; a window that vanished has none.
std::vector<std::vector<xcb_window_t>>
childrenOf(Display& display, const std::vector<xcb_window_t>& windows, const Deadline& deadline) {
    std::vector<std::vector<xcb_window_t>> result(windows.size());
    for (std::size_t start = 0; start < windows.size(); start += kBatch) {
        const std::size_t end = std::min(windows.size(), start + kBatch);
        std::vector<unsigned int> cookies;
        for (std::size_t i = start; i < end; ++i) {
            cookies.push_back(xcb().query_tree(display.conn(), windows[i]).sequence);
        }
        for (std::size_t i = start; i < end; ++i) {
            const auto r = display.reply<xcb_query_tree_reply_t>(cookies[i - start], deadline);
            if (r) {
                const xcb_window_t* children = xcb().query_tree_children(r.get());
                result[i].assign(children, children + xcb().query_tree_children_length(r.get()));
            }
        }
    }
    return result;
}

// What WWWC's main window is called on the X side.
struct Names {
    std::string_view windowClass;
    std::string_view wineExecutable;
};

// How a window's WM_CLASS names the peer.
enum class Naming { None, Class, WineExecutable };

// WM_CLASS holds the instance name and the class name, each ended by a NUL.
Naming namingOf(const xcb_get_property_reply_t* r, const Names& names) {
    if (r->format != 8) {
        return Naming::None;
    }
    const auto* value = static_cast<const char*>(xcb().get_property_value(r));
    std::string_view text(value, static_cast<std::size_t>(xcb().get_property_value_length(r)));
    Naming naming = Naming::None;
    for (int i = 0; i < 2; ++i) {
        const std::size_t end = text.find('\0');
        const std::string_view part = text.substr(0, end);
        if (!names.windowClass.empty() && part == names.windowClass) {
            return Naming::Class;
        }
        if (!names.wineExecutable.empty() &&
            platform::posix::equalsIgnoringAsciiCase(part, names.wineExecutable)) {
            naming = Naming::WineExecutable;
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return naming;
}

// The windows whose WM_CLASS names the peer, in the order given.
std::vector<PeerWindow> withClass(Display& display, const std::vector<xcb_window_t>& windows,
                                  const Names& names, const Deadline& deadline) {
    std::vector<PeerWindow> result;
    for (std::size_t start = 0; start < windows.size(); start += kBatch) {
        const std::size_t end = std::min(windows.size(), start + kBatch);
        std::vector<unsigned int> cookies;
        for (std::size_t i = start; i < end; ++i) {
            cookies.push_back(xcb()
                                  .get_property(display.conn(), 0, windows[i], XCB_ATOM_WM_CLASS,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kClassLength)
                                  .sequence);
        }
        for (std::size_t i = start; i < end; ++i) {
            const auto r = display.reply<xcb_get_property_reply_t>(cookies[i - start], deadline);
            const Naming naming = r ? namingOf(r.get(), names) : Naming::None;
            if (naming != Naming::None) {
                result.push_back(PeerWindow{windows[i], 0, naming == Naming::WineExecutable});
            }
        }
    }
    return result;
}

struct MainWindow {
    PeerWindow peer;
    bool mapped = false;
};

// The main windows among windows of the peer's name, with their owner's pid: not
// override-redirect (Wine's hidden IME window of every program) and not transient (a dialog).
std::vector<MainWindow> mainWindows(Display& display, const std::vector<PeerWindow>& candidates,
                                    xcb_atom_t pidAtom, const Deadline& deadline) {
    std::vector<MainWindow> result;
    for (std::size_t start = 0; start < candidates.size(); start += kBatch) {
        const std::size_t end = std::min(candidates.size(), start + kBatch);
        struct Cookies {
            unsigned int attributes, transient, pid;
        };
        std::vector<Cookies> cookies;
        for (std::size_t i = start; i < end; ++i) {
            const xcb_window_t w = candidates[i].window;
            cookies.push_back(
                {xcb().get_window_attributes(display.conn(), w).sequence,
                 xcb()
                     .get_property(display.conn(), 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                                   0, 1)
                     .sequence,
                 xcb()
                     .get_property(display.conn(), 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1)
                     .sequence});
        }
        for (std::size_t i = start; i < end; ++i) {
            const auto attributes = display.reply<xcb_get_window_attributes_reply_t>(
                cookies[i - start].attributes, deadline);
            const auto transient =
                display.reply<xcb_get_property_reply_t>(cookies[i - start].transient, deadline);
            const auto pid =
                display.reply<xcb_get_property_reply_t>(cookies[i - start].pid, deadline);
            if (!attributes || attributes->override_redirect) {
                continue;
            }
            if (transient && transient->format == 32 &&
                xcb().get_property_value_length(transient.get()) >= 4 &&
                *static_cast<const xcb_window_t*>(xcb().get_property_value(transient.get())) != 0) {
                continue;
            }
            MainWindow main{candidates[i], attributes->map_state != XCB_MAP_STATE_UNMAPPED};
            if (pid && pid->format == 32 && xcb().get_property_value_length(pid.get()) >= 4) {
                main.peer.pid =
                    *static_cast<const std::uint32_t*>(xcb().get_property_value(pid.get()));
            }
            result.push_back(main);
        }
    }
    return result;
}

// The managed windows that the window manager lists on the root, when it keeps that list.
std::vector<xcb_window_t> clientList(Display& display, xcb_window_t root, xcb_atom_t listAtom,
                                     const Deadline& deadline) {
    std::vector<xcb_window_t> result;
    if (listAtom == XCB_ATOM_NONE) {
        return result;
    }
    const auto cookie =
        xcb().get_property(display.conn(), 0, root, listAtom, XCB_ATOM_WINDOW, 0, kListLength);
    const auto r = display.reply<xcb_get_property_reply_t>(cookie.sequence, deadline);
    if (r && r->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb().get_property_value(r.get()));
        result.assign(ids, ids + xcb().get_property_value_length(r.get()) / 4);
    }
    return result;
}

bool windowExists(Display& display, xcb_window_t window, const Deadline& deadline, bool* answered) {
    const auto cookie = xcb().get_window_attributes(display.conn(), window);
    bool error = false;
    const auto r =
        display.reply<xcb_get_window_attributes_reply_t>(cookie.sequence, deadline, &error);
    *answered = r || error;
    return r != nullptr;
}

bool listsAtom(const xcb_get_property_reply_t* r, xcb_atom_t atom) {
    if (r->format != 32 || atom == XCB_ATOM_NONE) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb().get_property_value(r));
    const int count = xcb().get_property_value_length(r) / 4;
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

// Asks the window to close and waits until it is gone (true) or the deadline passes.
bool closeAndWait(Display& display, xcb_window_t window, const Deadline& deadline) {
    xcb_connection_t* c = display.conn();

    // Hear of the window's destruction from now on; a window already gone makes this fail, and
    // the check that follows tells.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb().change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = display.atom("WM_PROTOCOLS", deadline);
    const xcb_atom_t deleteWindow = display.atom("WM_DELETE_WINDOW", deadline);
    const auto protocolsCookie =
        xcb().get_property(c, 0, window, protocols, XCB_ATOM_ATOM, 0, kClassLength);
    bool answered = false;
    const bool exists = windowExists(display, window, deadline, &answered);
    const auto protocolsReply =
        display.reply<xcb_get_property_reply_t>(protocolsCookie.sequence, deadline);
    if (!answered) {
        return false;
    }
    if (!exists) {
        return true;
    }

    if (protocolsReply && listsAtom(protocolsReply.get(), deleteWindow)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb().send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                         reinterpret_cast<const char*>(&message));
    } else {
        // A window that cannot be asked goes the way Windows treats a window that leaves the
        // close request to its default handling: it is destroyed, here with its client.
        xcb().kill_client(c, window);
    }
    xcb().flush(c);

    core::Clock& clock = deadline.clock;
    auto nextCheck = clock.now() + kRecheck;
    for (;;) {
        while (xcb_generic_event_t* raw = xcb().poll_for_event(c)) {
            const Reply<xcb_generic_event_t> event(raw);
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<xcb_destroy_notify_event_t*>(raw)->window == window) {
                return true;
            }
        }
        if (display.broken()) {
            return false;
        }
        if (clock.now() >= nextCheck) {
            if (!windowExists(display, window, deadline, &answered)) {
                return answered;
            }
            nextCheck = clock.now() + kRecheck;
            continue;
        }
        const auto untilCheck =
            std::chrono::ceil<milliseconds>(nextCheck - clock.now()) + milliseconds(1);
        if (!display.waitForInput(deadline, untilCheck)) {
            return false;
        }
    }
}

} // namespace

XcbPeerWindows::XcbPeerWindows(core::Path procRoot) : m_procRoot(std::move(procRoot)) {}

namespace {

struct WineStartRecord final : core::PeerStart {
    explicit WineStartRecord(platform::posix::WineStart s) : start(std::move(s)) {}
    platform::posix::WineStart start;
};

} // namespace

std::vector<std::unique_ptr<core::PeerStart>>
XcbPeerWindows::startRecords(const std::vector<core::PeerWindow>& windows) {
    std::vector<std::unique_ptr<core::PeerStart>> records;
    for (const core::PeerWindow& window : windows) {
        auto start = platform::posix::readWineStart(window.pid, m_executable, m_procRoot);
        records.push_back(start ? std::make_unique<WineStartRecord>(std::move(*start)) : nullptr);
    }
    return records;
}

bool XcbPeerWindows::restart(const core::PeerStart& start) {
    const auto* record = dynamic_cast<const WineStartRecord*>(&start);
    return record && platform::posix::startWineProgram(record->start);
}

std::vector<PeerWindow> XcbPeerWindows::find(const core::Target& target, core::Clock& clock,
                                             milliseconds bound) {
    const Names names{target.windowClass, target.executable};
    m_executable = std::string(target.executable);
    if (names.windowClass.empty() && names.wineExecutable.empty()) {
        return {};
    }
    const Deadline deadline{clock, clock.now() + bound};
    const auto display = Display::open(deadline);
    if (!display) {
        return {};
    }
    const std::vector<xcb_window_t> roots = display->roots();

    // The window manager's list first: it names the clients' own windows, not its frames.
    const xcb_atom_t listAtom = display->atom("_NET_CLIENT_LIST", deadline);
    std::vector<xcb_window_t> candidates;
    for (xcb_window_t root : roots) {
        for (xcb_window_t w : clientList(*display, root, listAtom, deadline)) {
            if (candidates.size() < kMaxWindows) {
                candidates.push_back(w);
            }
        }
    }

    // Then the tree: a hidden window is not in that list, and without a window manager there is
    // no list at all. A reparenting window manager puts each client one level down, in a frame.
    std::vector<xcb_window_t> listed = candidates;
    std::sort(listed.begin(), listed.end());
    const auto topLevel = childrenOf(*display, roots, deadline);
    for (auto children : topLevel) {
        children.resize(std::min(children.size(), kMaxWindows));
        const auto grandchildren = childrenOf(*display, children, deadline);
        for (std::size_t i = 0; i < children.size() && candidates.size() < kMaxWindows; ++i) {
            for (std::size_t g = 0; g <= grandchildren[i].size(); ++g) {
                const xcb_window_t w = g == 0 ? children[i] : grandchildren[i][g - 1];
                if (candidates.size() < kMaxWindows &&
                    !std::binary_search(listed.begin(), listed.end(), w)) {
                    candidates.push_back(w);
                }
            }
        }
    }

    const auto named = withClass(*display, candidates, names, deadline);
    if (named.empty()) {
        return {};
    }
    const xcb_atom_t pidAtom = display->atom("_NET_WM_PID", deadline);
    const auto mains = mainWindows(*display, named, pidAtom, deadline);
    // One window for each running program: its windows share a process, or without one an X
    // client, whose windows' ids differ only in the bits of the server's resource mask.
    const std::uint32_t clientMask = ~xcb().get_setup(display->conn())->resource_id_mask;
    const auto owner = [&](const PeerWindow& w) {
        return w.pid != 0 ? w.pid : -static_cast<std::int64_t>(w.window & clientMask) - 1;
    };
    std::vector<PeerWindow> shown;
    std::vector<PeerWindow> hidden;
    for (const MainWindow& main : mains) {
        const auto sameOwner = [&](const PeerWindow& w) { return owner(w) == owner(main.peer); };
        if (std::any_of(shown.begin(), shown.end(), sameOwner)) {
            continue;
        }
        if (main.mapped) {
            std::erase_if(hidden, sameOwner);
            shown.push_back(main.peer);
        } else if (std::none_of(hidden.begin(), hidden.end(), sameOwner)) {
            hidden.push_back(main.peer);
        }
    }
    shown.insert(shown.end(), hidden.begin(), hidden.end());
    return shown;
}

std::vector<WindowHandle> XcbPeerWindows::writing(const std::vector<PeerWindow>& found,
                                                  const core::Target& target,
                                                  const core::Path& file) {
    std::vector<WindowHandle> result;
    for (const PeerWindow& w : found) {
        // A program of the window class is no Wine program whose file could be told, and so
        // counts, as does one whose process cannot be followed.
        if (file.empty() || !w.wine ||
            platform::posix::wineProgramWrites(w.pid, target.executable, target.settingsFile, file,
                                               m_procRoot) != platform::posix::Writes::No) {
            result.push_back(w.window);
        }
    }
    return result;
}

bool XcbPeerWindows::close(const std::vector<WindowHandle>& windows, core::Clock& clock,
                           milliseconds bound) {
    const Deadline deadline{clock, clock.now() + bound};
    if (windows.empty()) {
        return true;
    }
    if (std::find(windows.begin(), windows.end(), WindowHandle{0}) != windows.end()) {
        return false;
    }
    const auto display = Display::open(deadline);
    if (!display) {
        return false;
    }
    // One after the other: two programs saving one file at the same moment can each overwrite
    // what the other wrote (seen with two WWWCs under Wine losing a whole section).
    for (const WindowHandle window : windows) {
        if (!closeAndWait(*display, window, deadline)) {
            return false;
        }
    }
    return true;
}

std::vector<FramePlace> shownFramePlaces(const std::vector<WindowHandle>& windows,
                                         core::Clock& clock, milliseconds bound) {
    std::vector<FramePlace> result;
    if (windows.empty()) {
        return result;
    }
    const Deadline deadline{clock, clock.now() + bound};
    const auto display = Display::open(deadline);
    if (!display) {
        return result;
    }
    xcb_connection_t* c = display->conn();
    const xcb_atom_t extentsAtom = display->atom("_NET_FRAME_EXTENTS", deadline);
    for (const WindowHandle window : windows) {
        const auto attributes = display->reply<xcb_get_window_attributes_reply_t>(
            xcb().get_window_attributes(c, window).sequence, deadline);
        const auto geometry = display->reply<xcb_get_geometry_reply_t>(
            xcb().get_geometry(c, window).sequence, deadline);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry) {
            continue;
        }
        const auto origin = display->reply<xcb_translate_coordinates_reply_t>(
            xcb().translate_coordinates(c, window, geometry->root, 0, 0).sequence, deadline);
        if (!origin) {
            continue;
        }
        // A window manager's frame around the window: left, right, top and bottom.
        std::uint32_t left = 0;
        std::uint32_t top = 0;
        if (extentsAtom != XCB_ATOM_NONE) {
            const auto extents = display->reply<xcb_get_property_reply_t>(
                xcb().get_property(c, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4).sequence,
                deadline);
            if (extents && extents->format == 32 &&
                xcb().get_property_value_length(extents.get()) >= 16) {
                const auto* sides =
                    static_cast<const std::uint32_t*>(xcb().get_property_value(extents.get()));
                left = std::min<std::uint32_t>(sides[0], 1000);
                top = std::min<std::uint32_t>(sides[2], 1000);
            }
        }
        result.push_back(
            {{origin->dst_x - static_cast<int>(left), origin->dst_y - static_cast<int>(top)},
             static_cast<int>(top)});
    }
    return result;
}

} // namespace platform::x11
