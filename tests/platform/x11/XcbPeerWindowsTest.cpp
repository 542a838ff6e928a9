#include "platform/x11/XcbPeerWindows.h"

#include "../posix/Scratch.h"
#include "TestClock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using namespace std::chrono_literals;
using core::PeerWindow;
using core::WindowHandle;

namespace {

// What the fake program writes into its settings file when it closes.
const std::string kFakeSaved = "[PROXY]\r\nProxy=1\r\npServer=fake.example\r\npPort=8080\r\n"
                               "pNoCache=0\r\npUsePass=1\r\npUser=fakeuser\r\npPass=fakepass\r\n";
const std::string kOriginalIni = "[PROXY]\r\nProxy=0\r\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Test programs share one X server and run in parallel: each test looks for a class of its own.
std::string uniqueClass() {
    static int counter = 0;
    return "TrelvyPeerTest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// A target of the given window class and executable name, writing wwwc.ini.
core::Target target(const std::string& windowClass, const std::string& executable = {}) {
    return core::Target{windowClass, executable, "wwwc.ini", "PROXY"};
}

// The running instances of the program named so, looked for on the real clock.
std::vector<PeerWindow> findAll(const std::string& windowClass, const std::string& executable = {},
                                std::chrono::milliseconds bound = core::findBound) {
    core::SteadyClock clock;
    return platform::x11::XcbPeerWindows().find(target(windowClass, executable), clock, bound);
}

// The first of them, or 0.
WindowHandle findFirst(const std::string& windowClass, const std::string& executable = {}) {
    const auto found = findAll(windowClass, executable);
    return found.empty() ? 0 : found.front().window;
}

bool closeAll(const std::vector<WindowHandle>& windows) {
    core::SteadyClock clock;
    return platform::x11::XcbPeerWindows().close(windows, clock, core::closeBound);
}

// The fake WWWC, running until the test closes it (or killed at the end of the test).
class FakeWwwc {
public:
    FakeWwwc() = default;
    FakeWwwc(const FakeWwwc&) = delete;
    FakeWwwc& operator=(const FakeWwwc&) = delete;
    ~FakeWwwc() {
        if (running()) {
            ::kill(m_pid, SIGKILL);
            waitForFinished(5000ms);
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    // Starts it and waits until its window is mapped.
    bool start(const std::vector<std::string>& args) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return false;
        std::vector<std::string> argv = {TRELVY_FAKEWWWC};
        argv.insert(argv.end(), args.begin(), args.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            std::vector<char*> pointers;
            for (std::string& arg : argv)
                pointers.push_back(arg.data());
            pointers.push_back(nullptr);
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        m_output = pipeEnds[0];
        if (m_pid < 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::string pending;
        while (std::chrono::steady_clock::now() < deadline) {
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line.starts_with("window "))
                    m_window = static_cast<WindowHandle>(std::stoul(line.substr(7)));
                else if (line == "ready")
                    return m_window != 0;
            }
            pollfd fd{m_output, POLLIN, 0};
            if (::poll(&fd, 1, 500) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            pending.append(buffer, static_cast<std::size_t>(got));
        }
        return false;
    }

    WindowHandle window() const { return m_window; }

    bool running() {
        if (m_pid <= 0 || m_status)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            return false;
        }
        return true;
    }

    bool waitForFinished(std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (running()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return m_status.has_value();
    }

    int exitCode() const { return m_status && WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1; }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::optional<int> m_status;
    WindowHandle m_window = 0;
};

class PeerWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        }
        // Xvfb resets when its last client leaves and refuses connections meanwhile; holding
        // one keeps it up between the fake's exit and the next lookup. The test before may just
        // have left it resetting: connect again until it takes us.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            m_keepAlive = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(m_keepAlive) == 0 ||
                std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            xcb_disconnect(m_keepAlive);
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(xcb_connection_has_error(m_keepAlive), 0) << "the X server refuses us";
    }
    void TearDown() override {
        if (m_keepAlive) {
            xcb_disconnect(m_keepAlive);
        }
    }
    const std::string name = uniqueClass();

private:
    xcb_connection_t* m_keepAlive = nullptr;
};

TEST_F(PeerWindowsTest, FindsNothingWithoutAWindowOfThatClass) {
    EXPECT_EQ(findFirst(name), 0u);

    // A window whose class only begins with the name is another program's.
    FakeWwwc other;
    ASSERT_TRUE(other.start({"--class", name + "-other"}));
    EXPECT_EQ(findFirst(name), 0u);
    EXPECT_EQ(findFirst(name.substr(0, name.size() - 1)), 0u);
    EXPECT_EQ(findFirst(""), 0u);
    EXPECT_EQ(findFirst(name + "-other"), other.window());
    // The executable's name is no window class, and a window class no executable's name.
    EXPECT_EQ(findFirst("", name + "-other"), other.window());
    EXPECT_EQ(findFirst("", name), 0u);
}

// Windows of the right name that are not a main window, and another Wine program's.
TEST_F(PeerWindowsTest, FindsNoMainWindowAmongOtherWindowsOfTheName) {
    const std::string exe = name + ".exe";
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"another Wine program", {"--wine", name + "-notepad.exe", "--ime-window"}},
        {"a Wine program whose name ends in ours", {"--wine", "x" + exe}},
        {"override-redirect only", {"--wine", exe, "--override-redirect"}},
        {"a dialog only", {"--wine", exe, "--transient"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWwwc other;
        ASSERT_TRUE(other.start(c.args));
        EXPECT_EQ(findFirst(name, upper(exe)), 0u);
    }
}

struct Layout {
    const char* label;
    std::vector<std::string> args;
    bool wine = false; // named after its executable, as Wine names a Win32 program's windows
};
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.label;
}

class PeerWindowsLayoutTest : public PeerWindowsTest,
                              public ::testing::WithParamInterface<Layout> {};

// Found wherever the name sits and however the window is placed, then closed for good.
TEST_P(PeerWindowsLayoutTest, FindsAndClosesTheWindow) {
    const Layout& layout = GetParam();
    // Wine lower-cases the name; it is found in any case.
    const std::string exe = name + ".EXE";
    FakeWwwc fake;
    std::vector<std::string> args = layout.wine ? std::vector<std::string>{"--wine", exe}
                                                : std::vector<std::string>{"--class", name};
    args.insert(args.end(), {"--save-delay-ms", "0"});
    args.insert(args.end(), layout.args.begin(), layout.args.end());
    ASSERT_TRUE(fake.start(args));

    const std::string className = layout.wine ? "WWWCWindowClass" : name;
    const std::string wineExe = layout.wine ? upper(exe) : "wwwc.exe";
    EXPECT_EQ(findFirst(className, wineExe), fake.window());
    // One program, one window: its IME window, dialog and hidden windows are not counted.
    EXPECT_EQ(findAll(className, wineExe).size(), 1u);
    EXPECT_TRUE(closeAll({fake.window()}));
    // Its other windows go with the program, a moment after the main window.
    ASSERT_TRUE(fake.waitForFinished(5000ms));
    EXPECT_EQ(fake.exitCode(), 0);
    EXPECT_EQ(findFirst(className, wineExe), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PeerWindowsLayoutTest,
    ::testing::Values(Layout{"ByClass", {}}, Layout{"ByInstance", {"--class-as-instance"}},
                      // A reparenting window manager's frame around the window.
                      Layout{"InAFrame", {"--frames", "1"}},
                      // Too deep for the tree walk: only the window manager's list names it.
                      Layout{"InTheClientList", {"--frames", "2", "--publish-client-list"}},
                      // A Win32 program under Wine: its IME window and a dialog come first and are
                      // passed over, and a window it never showed is still its main window.
                      Layout{"WineExecutable", {}, true},
                      Layout{"WineBehindItsImeWindow", {"--ime-window"}, true},
                      Layout{"WineBehindItsDialog", {"--ime-window", "--dialog"}, true},
                      Layout{"WineHidden", {"--ime-window", "--unmapped"}, true},
                      // A shown window wins over one that was never shown.
                      Layout{"WineShownBeforeHidden", {"--hidden-sibling"}, true},
                      Layout{"WineInTheClientList",
                             {"--frames", "2", "--publish-client-list", "--ime-window"},
                             true}),
    [](const auto& info) { return std::string(info.param.label); });

// Every running program once, with the process it names, the shown ones first; closed together.
TEST_F(PeerWindowsTest, FindsEveryRunningProgramAndClosesThemAll) {
    const std::string exe = name + ".exe";
    FakeWwwc hidden, shown, native, secondClient, firstClient;
    ASSERT_TRUE(
        hidden.start({"--wine", exe, "--pid", "4001", "--unmapped", "--save-delay-ms", "0"}));
    ASSERT_TRUE(
        shown.start({"--wine", exe, "--pid", "4002", "--hidden-sibling", "--save-delay-ms", "0"}));
    ASSERT_TRUE(native.start({"--class", name, "--save-delay-ms", "0"}));
    // One process with two connections to the server (Wine opens one for each thread).
    ASSERT_TRUE(firstClient.start({"--wine", exe, "--pid", "4003", "--save-delay-ms", "0"}));
    ASSERT_TRUE(secondClient.start({"--wine", exe, "--pid", "4003", "--save-delay-ms", "0"}));

    const std::vector<PeerWindow> found = findAll(name, exe);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found.back().window, hidden.window()) << "a hidden one last";
    EXPECT_EQ(found.back().pid, 4001);
    EXPECT_TRUE(found.back().wine);
    std::vector<WindowHandle> windows;
    for (const PeerWindow& w : found) {
        windows.push_back(w.window);
        if (w.window == native.window()) {
            EXPECT_EQ(w.pid, 0) << "it does not say";
            EXPECT_FALSE(w.wine);
        }
        if (w.window == shown.window()) {
            EXPECT_EQ(w.pid, 4002);
        }
    }
    EXPECT_NE(std::find(windows.begin(), windows.end(), native.window()), windows.end());
    EXPECT_NE(std::find(windows.begin(), windows.end(), shown.window()), windows.end());
    EXPECT_EQ(findFirst(name, exe), found.front().window);

    EXPECT_TRUE(closeAll(windows));
    // The process's window on its other connection was not taken for a program of its own.
    const std::vector<PeerWindow> left = findAll(name, exe);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pid, 4003);
    for (FakeWwwc* fake : {&hidden, &shown, &native}) {
        ASSERT_TRUE(fake->waitForFinished(5000ms));
        EXPECT_EQ(fake->exitCode(), 0);
    }
    EXPECT_TRUE(closeAll({}));
    EXPECT_FALSE(closeAll({0}));
}

// Which programs may write a file: a Wine program whose own file is another is left out.
TEST(PeerWindowsWritingTest, LeavesOutOnlyWinePrograms) {
    Scratch dir;
    const std::string file = dir.write("a/WWWC.INI", "[PROXY]\n");
    dir.write("b/wwwc.exe", "MZ");
    dir.write("proc/10/cmdline", dir.path("a/wwwc.exe") + '\0');
    dir.write("proc/10/environ", std::string("WINEPREFIX=/nowhere\0", 20));
    dir.write("proc/11/cmdline", dir.path("b/wwwc.exe") + '\0');
    dir.write("proc/11/environ", std::string("WINEPREFIX=/nowhere\0", 20));
    const std::vector<PeerWindow> found = {
        {1, 10, true},  // writes the file
        {2, 11, true},  // writes another one
        {3, 12, true},  // no such process
        {4, 11, false}, // of the window class: no Wine program, whatever its process
        {5, 0, true},   // no process named
    };
    platform::x11::XcbPeerWindows peers(dir.path("proc"));
    EXPECT_EQ(peers.writing(found, core::wwwc, file), (std::vector<WindowHandle>{1, 3, 4, 5}));
    EXPECT_EQ(peers.writing(found, core::wwwc, {}), (std::vector<WindowHandle>{1, 2, 3, 4, 5}))
        << "without a file every one counts";
}

// A Wine program is started again only when its process is this user's: another user's would
// run what that user controls, under this user's rights.
TEST(PeerWindowsStartTest, OnlyThisUsersProgramsAreStartedAgain) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a process entry to another user";
    Scratch dir;
    for (const char* pid : {"20", "21"}) {
        const std::string process = std::string("proc/") + pid;
        dir.write(process + "/cmdline", std::string("C:\\WWWC\\wwwc.exe\0--x\0", 22));
        dir.write(process + "/environ", std::string("WINEPREFIX=/nowhere\0", 20));
        std::filesystem::create_directory_symlink(dir.root(), dir.path(process + "/cwd"));
    }
    ASSERT_EQ(::chown(dir.path("proc/21").c_str(), 65534, 65534), 0);
    platform::x11::XcbPeerWindows peers(dir.path("proc"));
    // The program's name comes from the target, as the switch looks for its windows first.
    TestClock clock;
    peers.find(core::wwwc, clock, 0ms);
    const auto records = peers.startRecords({{1, 20, true}, {2, 21, true}});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0], nullptr) << "this user's own";
    EXPECT_EQ(records[1], nullptr) << "another user's";
}

TEST_F(PeerWindowsTest, CloseReturnsOnceThePeerHasSavedItsSettings) {
    Scratch dir;
    const std::string ini = dir.write("wwwc.ini", kOriginalIni);
    FakeWwwc fake;
    ASSERT_TRUE(fake.start({"--class", name, "--ini", ini, "--save-delay-ms", "300"}));

    EXPECT_TRUE(closeAll({fake.window()}));
    EXPECT_EQ(readFile(ini), kFakeSaved);

    // A window that is already gone counts as closed; 0 is no window at all.
    EXPECT_TRUE(closeAll({fake.window()}));
    EXPECT_FALSE(closeAll({0}));
    ASSERT_TRUE(fake.waitForFinished(5000ms));
    EXPECT_EQ(fake.exitCode(), 0);
}

TEST_F(PeerWindowsTest, PeerWithoutTheCloseProtocolIsDisconnected) {
    Scratch dir;
    const std::string ini = dir.write("wwwc.ini", kOriginalIni);
    FakeWwwc fake;
    ASSERT_TRUE(fake.start({"--class", name, "--ini", ini, "--no-delete-protocol"}));

    EXPECT_TRUE(closeAll({fake.window()}));
    EXPECT_EQ(findFirst(name), 0u);
    EXPECT_TRUE(fake.waitForFinished(5000ms));
    EXPECT_EQ(readFile(ini), kOriginalIni);
}

TEST_F(PeerWindowsTest, PeerIgnoringTheRequestEndsTheWaitAtTheBound) {
    FakeWwwc fake;
    ASSERT_TRUE(fake.start({"--class", name, "--ignore-close"}));

    platform::x11::XcbPeerWindows peers;
    TestClock clock;
    EXPECT_FALSE(peers.close({fake.window()}, clock, core::closeBound));
    EXPECT_GE(clock.elapsed(), core::closeBound);
    EXPECT_EQ(findFirst(name), fake.window());
    EXPECT_TRUE(fake.running());

    // After one that goes: that one is gone, the call still says no. The clock runs in real
    // time while the one that goes is still there, so that its going is waited for.
    FakeWwwc going;
    ASSERT_TRUE(going.start({"--class", name, "--save-delay-ms", "0"}));
    TestClock untilGone([&going] { return going.running(); });
    EXPECT_FALSE(peers.close({going.window(), fake.window()}, untilGone, core::closeBound));
    EXPECT_GE(untilGone.elapsed(), core::closeBound);
    EXPECT_TRUE(going.waitForFinished(5000ms));
    EXPECT_TRUE(fake.running());
}

// Windows of this test's own, as another copy of a program would show them: where their frames
// stand, a window manager's frame extents taken off, and only the shown ones.
TEST_F(PeerWindowsTest, ShownWindowsTellWhereTheirFramesStand) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto make = [&](xcb_window_t parent, std::int16_t x, std::int16_t y) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, x, y, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    };
    const xcb_window_t plain = make(root, 30, 40);
    // In a window manager's frame 20 pixels further, which says so in _NET_FRAME_EXTENTS.
    const xcb_window_t frame = make(root, 300, 200);
    const xcb_window_t framed = make(frame, 4, 24);
    const char extentsName[] = "_NET_FRAME_EXTENTS";
    const auto atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, sizeof extentsName - 1, extentsName), nullptr);
    ASSERT_NE(atom, nullptr);
    const std::uint32_t extents[4] = {4, 4, 24, 4};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, framed, atom->atom, XCB_ATOM_CARDINAL, 32, 4,
                        extents);
    std::free(atom);
    const xcb_window_t hidden = make(root, 30, 40);
    for (const xcb_window_t window : {plain, frame, framed})
        xcb_map_window(c, window);
    // Once this round trip is answered, the server has done all of the above.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    core::SteadyClock clock;
    const auto places = platform::x11::shownFramePlaces({plain, hidden, framed, 0x7ffffff0u}, clock,
                                                        core::findBound);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].corner, (core::Point{30, 40}));
    EXPECT_EQ(places[0].titleHeight, 0);
    EXPECT_EQ(places[1].corner, (core::Point{300, 200}));
    EXPECT_EQ(places[1].titleHeight, 24);
    EXPECT_TRUE(platform::x11::shownFramePlaces({}, clock, core::findBound).empty());
    xcb_disconnect(c);
}

// Sets DISPLAY for one scope (unset for nullopt) and puts it back.
class DisplayOverride {
public:
    explicit DisplayOverride(const std::optional<std::string>& value) { m_saved.set(value); }

private:
    SavedVariable m_saved{"DISPLAY"};
};

// A TCP "display" that accepts connections and never answers, as a stopped server would.
class SilentServer {
public:
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
            return;
        }
        m_port = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // X display numbers count from port 6000.
    std::string display() const {
        return m_port > 6000 ? "127.0.0.1:" + std::to_string(m_port - 6000) : std::string();
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// No display, one that refuses, one that never answers: nothing is found, nothing hangs.
TEST(PeerWindowsNoDisplayTest, FindsNothingAndClosesNothing) {
    SilentServer silent;
    ASSERT_FALSE(silent.display().empty());
    platform::x11::XcbPeerWindows peers;
    for (const std::optional<std::string>& display :
         {std::optional<std::string>(), std::optional<std::string>(":4711"),
          std::optional(silent.display())}) {
        SCOPED_TRACE(display.value_or("(unset)"));
        DisplayOverride override(display);
        TestClock finding;
        EXPECT_TRUE(peers.find(core::wwwc, finding, core::findBound).empty());
        TestClock closing;
        EXPECT_FALSE(peers.close({1}, closing, core::closeBound));
        if (display == silent.display()) {
            // The server never answers: each call waits out its bound, on its clock.
            EXPECT_GE(finding.elapsed(), core::findBound);
            EXPECT_GE(closing.elapsed(), core::closeBound);
        }
    }
    DisplayOverride none{std::nullopt};
    core::SteadyClock clock;
    EXPECT_TRUE(peers.find(core::wwwc, clock, core::findBound).empty());
    EXPECT_FALSE(peers.close({1}, clock, core::closeBound));
}

} // namespace
