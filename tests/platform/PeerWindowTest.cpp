#include "platform/x11/PeerWindow.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace std::chrono_literals;
using platform::closePeerWindow;
using platform::closePeerWindows;
using platform::findPeerWindow;
using platform::findPeerWindows;
using platform::PeerWindow;
using platform::WindowHandle;

namespace {

// What the fake program writes into its settings file when it closes.
const QByteArray kFakeSaved = "[PROXY]\r\nProxy=1\r\npServer=fake.example\r\npPort=8080\r\n"
                              "pNoCache=0\r\npUsePass=1\r\npUser=fakeuser\r\npPass=fakepass\r\n";
const QByteArray kOriginalIni = "[PROXY]\r\nProxy=0\r\n";

// Test programs share one X server and run in parallel: each test looks for a class of its own.
QString uniqueClass() {
    static int counter = 0;
    return QStringLiteral("TrelvyPeerTest-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// The fake WWWC, running until the test closes it (or killed at the end of the test).
class FakeWwwc {
public:
    ~FakeWwwc() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts it and waits until its window is mapped.
    bool start(const QStringList& args) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TRELVY_FAKEWWWC), args);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("window ")) {
                    m_window = line.mid(7).toUInt();
                } else if (line == "ready") {
                    return m_window != 0;
                }
            }
            if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning) {
                return false;
            }
        }
        return false;
    }

    WindowHandle window() const { return m_window; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    WindowHandle m_window = 0;
};

class PeerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        }
        // Xvfb resets when its last client leaves and refuses connections meanwhile; holding
        // one keeps it up between the fake's exit and the next lookup.
        m_keepAlive = xcb_connect(nullptr, nullptr);
    }
    void TearDown() override {
        if (m_keepAlive) {
            xcb_disconnect(m_keepAlive);
        }
    }
    const QString name = uniqueClass();

private:
    xcb_connection_t* m_keepAlive = nullptr;
};

TEST_F(PeerWindowTest, FindsNothingWithoutAWindowOfThatClass) {
    EXPECT_EQ(findPeerWindow(name), 0u);

    // A window whose class only begins with the name is another program's.
    FakeWwwc other;
    ASSERT_TRUE(other.start({"--class", name + "-other"}));
    EXPECT_EQ(findPeerWindow(name), 0u);
    EXPECT_EQ(findPeerWindow(name.left(name.size() - 1)), 0u);
    EXPECT_EQ(findPeerWindow(QString()), 0u);
    EXPECT_EQ(findPeerWindow(name + "-other"), other.window());
    // The executable's name is no window class, and a window class no executable's name.
    EXPECT_EQ(findPeerWindow(QString(), name + "-other"), other.window());
    EXPECT_EQ(findPeerWindow(QString(), name), 0u);
}

// Windows of the right name that are not a main window, and another Wine program's.
TEST_F(PeerWindowTest, FindsNoMainWindowAmongOtherWindowsOfTheName) {
    const QString exe = name + ".exe";
    const struct {
        const char* what;
        QStringList args;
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
        EXPECT_EQ(findPeerWindow(name, exe.toUpper()), 0u);
    }
}

struct Layout {
    const char* label;
    QStringList args;
    bool wine = false; // named after its executable, as Wine names a Win32 program's windows
};
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.label;
}

class PeerWindowLayoutTest : public PeerWindowTest, public ::testing::WithParamInterface<Layout> {};

// Found wherever the name sits and however the window is placed, then closed for good.
TEST_P(PeerWindowLayoutTest, FindsAndClosesTheWindow) {
    const Layout& layout = GetParam();
    // Wine lower-cases the name; it is found in any case.
    const QString exe = name + ".EXE";
    FakeWwwc fake;
    const QStringList naming =
        layout.wine ? QStringList{"--wine", exe} : QStringList{"--class", name};
    ASSERT_TRUE(fake.start(naming + QStringList{"--save-delay-ms", "0"} + layout.args));

    const QString className = layout.wine ? QStringLiteral("WWWCWindowClass") : name;
    const QString wineExe = layout.wine ? exe.toUpper() : QStringLiteral("wwwc.exe");
    EXPECT_EQ(findPeerWindow(className, wineExe), fake.window());
    // One program, one window: its IME window, dialog and hidden windows are not counted.
    EXPECT_EQ(findPeerWindows(className, wineExe).size(), 1u);
    EXPECT_TRUE(closePeerWindow(fake.window()));
    // Its other windows go with the program, a moment after the main window.
    ASSERT_TRUE(fake.process().waitForFinished(5000));
    EXPECT_EQ(fake.process().exitCode(), 0);
    EXPECT_EQ(findPeerWindow(className, wineExe), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PeerWindowLayoutTest,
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
TEST_F(PeerWindowTest, FindsEveryRunningProgramAndClosesThemAll) {
    const QString exe = name + ".exe";
    const QStringList fast = {"--save-delay-ms", "0"};
    FakeWwwc hidden, shown, native, secondClient, firstClient;
    ASSERT_TRUE(hidden.start(QStringList{"--wine", exe, "--pid", "4001", "--unmapped"} + fast));
    ASSERT_TRUE(
        shown.start(QStringList{"--wine", exe, "--pid", "4002", "--hidden-sibling"} + fast));
    ASSERT_TRUE(native.start(QStringList{"--class", name} + fast));
    // One process with two connections to the server (Wine opens one for each thread).
    ASSERT_TRUE(firstClient.start(QStringList{"--wine", exe, "--pid", "4003"} + fast));
    ASSERT_TRUE(secondClient.start(QStringList{"--wine", exe, "--pid", "4003"} + fast));

    const std::vector<PeerWindow> found = findPeerWindows(name, exe);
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
    EXPECT_EQ(findPeerWindow(name, exe), found.front().window);

    EXPECT_TRUE(closePeerWindows(windows));
    // The process's window on its other connection was not taken for a program of its own.
    const std::vector<PeerWindow> left = findPeerWindows(name, exe);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pid, 4003);
    for (FakeWwwc* fake : {&hidden, &shown, &native}) {
        ASSERT_TRUE(fake->process().waitForFinished(5000));
        EXPECT_EQ(fake->process().exitCode(), 0);
    }
    EXPECT_TRUE(closePeerWindows({}));
    EXPECT_FALSE(closePeerWindows({0}));
}

// Which programs may write a file: a Wine program whose own file is another is left out.
TEST(PeerWindowWritingTest, LeavesOutOnlyWinePrograms) {
    TempDir dir;
    const QString target = dir.write("a/WWWC.INI", "[PROXY]\n");
    dir.write("b/wwwc.exe", "MZ");
    dir.write("proc/10/cmdline", QFile::encodeName(dir.path("a/wwwc.exe")) + '\0');
    dir.write("proc/10/environ", "WINEPREFIX=/nowhere\0");
    dir.write("proc/11/cmdline", QFile::encodeName(dir.path("b/wwwc.exe")) + '\0');
    dir.write("proc/11/environ", "WINEPREFIX=/nowhere\0");
    const std::vector<PeerWindow> found = {
        {1, 10, true},  // writes the file
        {2, 11, true},  // writes another one
        {3, 12, true},  // no such process
        {4, 11, false}, // of the window class: no Wine program, whatever its process
        {5, 0, true},   // no process named
    };
    const QString proc = dir.path("proc");
    EXPECT_EQ(platform::windowsWriting(found, "wwwc.exe", "wwwc.ini", target, proc),
              (std::vector<WindowHandle>{1, 3, 4, 5}));
    EXPECT_EQ(platform::windowsWriting(found, "wwwc.exe", "wwwc.ini", QString(), proc),
              (std::vector<WindowHandle>{1, 2, 3, 4, 5}))
        << "without a file every one counts";
}

TEST_F(PeerWindowTest, CloseReturnsOnceThePeerHasSavedItsSettings) {
    TempDir dir;
    const QString ini = dir.write("wwwc.ini", kOriginalIni);
    FakeWwwc fake;
    ASSERT_TRUE(fake.start({"--class", name, "--ini", ini, "--save-delay-ms", "300"}));

    EXPECT_TRUE(closePeerWindow(fake.window()));
    EXPECT_EQ(dir.read("wwwc.ini"), kFakeSaved);

    // A window that is already gone counts as closed; 0 is no window at all.
    EXPECT_TRUE(closePeerWindow(fake.window()));
    EXPECT_FALSE(closePeerWindow(0));
    ASSERT_TRUE(fake.process().waitForFinished(5000));
    EXPECT_EQ(fake.process().exitCode(), 0);
}

TEST_F(PeerWindowTest, PeerWithoutTheCloseProtocolIsDisconnected) {
    TempDir dir;
    const QString ini = dir.write("wwwc.ini", kOriginalIni);
    FakeWwwc fake;
    ASSERT_TRUE(fake.start({"--class", name, "--ini", ini, "--no-delete-protocol"}));

    EXPECT_TRUE(closePeerWindow(fake.window()));
    EXPECT_EQ(findPeerWindow(name), 0u);
    EXPECT_TRUE(fake.process().waitForFinished(5000));
    EXPECT_EQ(dir.read("wwwc.ini"), kOriginalIni);
}

TEST_F(PeerWindowTest, PeerIgnoringTheRequestEndsTheWaitAtTheBound) {
    FakeWwwc fake;
    ASSERT_TRUE(fake.start({"--class", name, "--ignore-close"}));

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(closePeerWindow(fake.window(), 1000ms));
    EXPECT_GE(timer.elapsed(), 990);
    EXPECT_EQ(findPeerWindow(name), fake.window());
    EXPECT_EQ(fake.process().state(), QProcess::Running);

    // After one that goes: that one is gone, the call still says no.
    FakeWwwc going;
    ASSERT_TRUE(going.start({"--class", name, "--save-delay-ms", "0"}));
    EXPECT_FALSE(closePeerWindows({going.window(), fake.window()}, 1000ms));
    EXPECT_TRUE(going.process().waitForFinished(5000));
    EXPECT_EQ(fake.process().state(), QProcess::Running);
}

// Sets DISPLAY for one scope (unset for an empty value) and puts it back.
class DisplayOverride {
public:
    explicit DisplayOverride(const QByteArray& value) : m_saved(qgetenv("DISPLAY")) {
        m_wasSet = qEnvironmentVariableIsSet("DISPLAY");
        if (value.isEmpty()) {
            qunsetenv("DISPLAY");
        } else {
            qputenv("DISPLAY", value);
        }
    }
    ~DisplayOverride() {
        if (m_wasSet) {
            qputenv("DISPLAY", m_saved);
        } else {
            qunsetenv("DISPLAY");
        }
    }

private:
    QByteArray m_saved;
    bool m_wasSet = false;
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
    // X display numbers count from port 6000.
    QByteArray display() const {
        return m_port > 6000 ? "127.0.0.1:" + QByteArray::number(m_port - 6000) : QByteArray();
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// No display, one that refuses, one that never answers: nothing is found, nothing hangs.
TEST(PeerWindowNoDisplayTest, FindsNothingAndClosesNothing) {
    SilentServer silent;
    ASSERT_FALSE(silent.display().isEmpty());
    for (const QByteArray& display : {QByteArray(), QByteArray(":4711"), silent.display()}) {
        SCOPED_TRACE(display.toStdString());
        DisplayOverride override(display);
        EXPECT_EQ(findPeerWindow("WWWCWindowClass", "wwwc.exe", 1000ms), 0u);
        EXPECT_FALSE(closePeerWindow(1, 1000ms));
    }
    DisplayOverride none{QByteArray()};
    EXPECT_EQ(findPeerWindow("WWWCWindowClass", "wwwc.exe"), 0u);
    EXPECT_FALSE(closePeerWindow(1));
}

} // namespace
