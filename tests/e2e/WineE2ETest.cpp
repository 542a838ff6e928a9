// WWWC as its Linux users run it: a Win32 program under Wine. The stand-in (tests/winwwwc) has
// WWWC's window class and title, is installed as wwwc.exe, and saves its own PROXY values a
// moment after it is asked to close.
#include "E2E.h"
#include "TrayHost.h"
#include "XUser.h"

#include "core/Clock.h"
#include "core/StringTable.h"
#include "platform/x11/XcbPeerWindows.h"
#include "support/ScriptedMessages.h"
#include "ui/qt/QtText.h"
#include "ui/qt/frmMain.h"
#include "ui/qt/modMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>

namespace modMain = ui::qt::modMain;

using namespace std::chrono_literals;

namespace {

const QByteArray kOfficeProxy = "Proxy=1\r\npServer=proxy.office\r\npPort=8080\r\n"
                                "pNoCache=1\r\npUsePass=1\r\npUser=taro\r\npPass=himitsu\r\n";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same file as a Win32 program names it: Wine's drive Z: is the root folder.
QString windowsPath(const QString& path) {
    return QStringLiteral("Z:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString standIn() {
#ifdef TRELVY_WINWWWC
    return QStringLiteral(TRELVY_WINWWWC);
#else
    return {};
#endif
}

bool runScript(const QString& mode, const QString& prefix) {
    QProcess script;
    script.start(QStringLiteral("sh"),
                 {QStringLiteral(TRELVY_E2E_DIR "/wine-prefix.sh"), mode, prefix});
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

// The Wine prefix of this run: the one CTest made for all the Wine tests, or, when the program
// is run by hand, one made on first use and removed when the program ends.
class WinePrefix : public ::testing::Environment {
public:
    static QString path() {
        const QString shared = qEnvironmentVariable("TRELVY_WINEPREFIX");
        if (!shared.isEmpty() && QFileInfo(shared + QStringLiteral("/drive_c")).isDir())
            return shared;
        if (!s_own) {
            s_own = std::make_unique<QTemporaryDir>();
            if (!s_own->isValid() || !runScript(QStringLiteral("make"), s_own->path()))
                return {};
        }
        return s_own->path();
    }
    // A second prefix beside it, made with it: a user's other Wine installation.
    static QString otherPath() {
        const QString own = path();
        return own.isEmpty() ? QString() : own + QStringLiteral("-other");
    }
    void TearDown() override {
        if (s_own)
            runScript(QStringLiteral("remove"), s_own->path());
        s_own.reset();
    }

private:
    static inline std::unique_ptr<QTemporaryDir> s_own;
};
const auto* const g_prefix = ::testing::AddGlobalTestEnvironment(new WinePrefix);

QProcessEnvironment wineEnvironment(const QString& prefix) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono or Gecko installer asking in a window of its own.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    return env;
}

// The main window of a running Wine program, by its executable's name; 0 when there is none.
core::WindowHandle windowOf(const QString& exe) {
    const std::string name = exe.toStdString();
    core::SteadyClock clock;
    const auto found =
        platform::x11::XcbPeerWindows().find(core::Target{{}, name, {}, {}}, clock, 2000ms);
    return found.empty() ? 0 : found.front().window;
}

// One Win32 program under Wine, ended when the test ends.
class WineProgram {
public:
    explicit WineProgram(const QString& prefix) {
        m_process.setProcessEnvironment(wineEnvironment(prefix));
    }
    ~WineProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    WineProgram(const WineProgram&) = delete;
    WineProgram& operator=(const WineProgram&) = delete;

    void setWorkingFolder(const QString& folder) { m_process.setWorkingDirectory(folder); }

    // Starts it and waits until its X window exists and (for our stand-in) it says it is ready.
    bool start(const QString& exe, const QStringList& args, bool saysReady = true) {
        // Wine names the X windows after the executable's file, ".exe" included.
        m_exe = exe.mid(std::max(exe.lastIndexOf(QLatin1Char('/')),
                                 exe.lastIndexOf(QLatin1Char('\\'))) +
                        1)
                    .toLower();
        if (!m_exe.endsWith(QStringLiteral(".exe")))
            m_exe += QStringLiteral(".exe");
        m_process.start(QStringLiteral("wine"), QStringList{exe} + args);
        QElapsedTimer timer;
        timer.start();
        QByteArray output;
        // A fresh wineserver starts Wine's own services first: several seconds on a busy machine.
        while (timer.elapsed() < 60000) {
            m_process.waitForReadyRead(200);
            output += m_process.readAllStandardOutput();
            if (m_process.state() == QProcess::NotRunning)
                return false;
            if ((!saysReady || output.contains("ready")) && windowOf(m_exe) != 0)
                return true;
        }
        return false;
    }
    bool running() {
        return m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(500);
    }
    bool ended(int ms = 15000) {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
    }
    int exitCode() const { return m_process.exitCode(); }
    core::WindowHandle window() const { return windowOf(m_exe); }

private:
    QProcess m_process;
    QString m_exe;
};

class WineE2ETest : public E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        if (standIn().isEmpty())
            GTEST_SKIP() << "needs wine and x86_64-w64-mingw32-g++";
        REQUIRE_DISPLAY();
        prefix = WinePrefix::path();
        ASSERT_FALSE(prefix.isEmpty()) << "the Wine prefix could not be made";
        // WWWC keeps its settings in its own program folder.
        wwwcIni = setUpProfiles();
        wwwcExe = QFileInfo(wwwcIni).absolutePath() + QStringLiteral("/wwwc.exe");
        ASSERT_TRUE(QFile::copy(standIn(), wwwcExe));
        ASSERT_EQ(windowOf(QStringLiteral("wwwc.exe")), 0u) << "a WWWC left over from elsewhere";
    }
    void TearDown() override {
        // Whatever a test left running in the shared prefixes ends with it.
        for (const QString& used : {prefix, WinePrefix::otherPath()}) {
            if (used.isEmpty())
                continue;
            QProcess server;
            server.setProcessEnvironment(wineEnvironment(used));
            server.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
            server.waitForFinished(10000);
        }
    }

    // WWWC of the wwwc.ini in use, saving into the file beside it as WWWC does.
    std::unique_ptr<WineProgram> startWwwc(const QStringList& args = {}) {
        return startWwwcAt(prefix, wwwcExe, args);
    }
    static std::unique_ptr<WineProgram> startWwwcAt(const QString& inPrefix, const QString& exe,
                                                    const QStringList& args = {}) {
        auto wwwc = std::make_unique<WineProgram>(inPrefix);
        EXPECT_TRUE(wwwc->start(exe, args)) << "WWWC did not start";
        return wwwc;
    }

    // WWWC's section PROXY holds the Office profile's values and WWWC's own save came first.
    void expectSwitchedAfterWwwcSaved() {
        const QByteArray ini = readFile(wwwcIni);
        EXPECT_TRUE(ini.contains("[PROXY]\r\n" + kOfficeProxy)) << ini.constData();
        EXPECT_TRUE(ini.contains("Saved=1")) << "WWWC saved on its way out: " << ini.constData();
        EXPECT_TRUE(ini.contains("[Other]\r\nx=1\r\n")) << ini.constData();
    }

    QString prefix;
    QString wwwcExe;
    QString wwwcIni;
};

TEST_F(WineE2ETest, SilentSwitchClosesWwwcWaitsForItsSaveAndWins) {
    const struct {
        const char* what;
        QStringList args;
    } cases[] = {
        {"shown", {}},
        // A main window never shown still has its X window, unmapped.
        {"hidden", {QStringLiteral("--hidden")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wwwcIni = setUpProfiles();
        const auto wwwc = startWwwc(c.args);
        QProcess trelvy;
        start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("office")});
        ASSERT_TRUE(finish(trelvy, 30000));
        EXPECT_EQ(trelvy.exitCode(), 0) << trelvy.readAllStandardError().constData();
        EXPECT_TRUE(wwwc->ended()) << "WWWC was asked to close";
        EXPECT_EQ(wwwc->exitCode(), 0);
        expectSwitchedAfterWwwcSaved();
    }
}

// What a process's entry under /proc holds: NUL-separated words, or a link's target.
QList<QByteArray> procWords(std::int64_t pid, const char* entry) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray content = file.readAll();
    // Wine fills the room its own words took with NULs.
    while (content.endsWith('\0'))
        content.chop(1);
    return content.split('\0');
}
QByteArray prefixOf(std::int64_t pid) {
    for (const QByteArray& entry : procWords(pid, "environ")) {
        if (entry.startsWith("WINEPREFIX="))
            return entry.mid(11);
    }
    return {};
}
std::int64_t pidOf(const QString& exe) {
    core::SteadyClock clock;
    const auto found = platform::x11::XcbPeerWindows().find(
        core::Target{{}, exe.toStdString(), {}, {}}, clock, 2000ms);
    return found.empty() ? 0 : found.front().pid;
}

TEST_F(WineE2ETest, RestartStartsWwwcAgainInItsOwnPrefixFolderAndArguments) {
    const QString folder = dir.path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WineProgram wwwc(prefix);
    wwwc.setWorkingFolder(folder);
    const QStringList args{QStringLiteral("--save-delay-ms"), QStringLiteral("1")};
    ASSERT_TRUE(wwwc.start(wwwcExe, args));
    const std::int64_t first = pidOf(QStringLiteral("wwwc.exe"));
    ASSERT_NE(first, 0) << "Wine sets _NET_WM_PID";
    const QList<QByteArray> commandLine = procWords(first, "cmdline");
    ASSERT_EQ(commandLine.size(), 3)
        << "the program and its two arguments: " << commandLine.join('|').constData();

    // trelvy itself runs with another prefix: WWWC's own is the one it comes back in.
    QProcess trelvy;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("WINEPREFIX"), WinePrefix::otherPath());
    trelvy.setProcessEnvironment(env);
    trelvy.start(QStringLiteral(TRELVY_BINARY), {QStringLiteral("/s"), QStringLiteral("/r"),
                                                 QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(finish(trelvy, 30000));
    EXPECT_EQ(trelvy.exitCode(), 0) << trelvy.readAllStandardError().constData();
    EXPECT_TRUE(wwwc.ended()) << "WWWC was asked to close";
    expectSwitchedAfterWwwcSaved();

    std::int64_t again = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000 && (again == 0 || again == first)) {
        QThread::msleep(200);
        again = pidOf(QStringLiteral("wwwc.exe"));
    }
    ASSERT_NE(again, 0) << "WWWC was started again";
    ASSERT_NE(again, first);
    EXPECT_EQ(procWords(again, "cmdline"), commandLine);
    EXPECT_EQ(prefixOf(again), prefix.toLocal8Bit());
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(again)).symLinkTarget(),
              QFileInfo(folder).canonicalFilePath());
    // The switch it came back to stays made: a WWWC started again only reads it.
    EXPECT_TRUE(readFile(wwwcIni).contains("[PROXY]\r\n" + kOfficeProxy));
}

TEST_F(WineE2ETest, WithoutSilentTheQuestionComesAndNoLeavesEverythingAsItWas) {
    const auto wwwc = startWwwc();
    const QByteArray ini = readFile(wwwcIni);
    const QByteArray settings = readFile(iniPath());
    QProcess refused;
    start(refused, {QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(answerMessageBox("Escape")) << "the question whether to close WWWC";
    ASSERT_TRUE(finish(refused));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(wwwc->running()) << "WWWC keeps running after No";
    EXPECT_NE(wwwc->window(), 0u);
    EXPECT_EQ(readFile(wwwcIni), ini);
    EXPECT_EQ(readFile(iniPath()), settings);

    QProcess agreed;
    start(agreed, {QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(answerMessageBox("Return")) << "Yes is the default button";
    ASSERT_TRUE(finish(agreed, 30000));
    EXPECT_EQ(agreed.exitCode(), 0);
    EXPECT_TRUE(wwwc->ended());
    expectSwitchedAfterWwwcSaved();
}

TEST_F(WineE2ETest, OtherWineProgramsAreLeftAlone) {
    // Our stand-in under another name and with another class, and Wine's own Notepad.
    const QString otherExe = dir.path(QStringLiteral("Other/other.exe"));
    QDir().mkpath(QFileInfo(otherExe).path());
    ASSERT_TRUE(QFile::copy(standIn(), otherExe));
    const QString otherIni = dir.write(QStringLiteral("Other/other.ini"), "[PROXY]\r\nProxy=0\r\n");
    WineProgram other(prefix);
    ASSERT_TRUE(
        other.start(otherExe, {QStringLiteral("--class"), QStringLiteral("OtherWindowClass"),
                               QStringLiteral("--ini"), windowsPath(otherIni)}));
    WineProgram notepad(prefix);
    ASSERT_TRUE(notepad.start(QStringLiteral("notepad"), {}, false));

    // Without WWWC there is nothing to ask about: the switch goes straight through.
    QProcess alone;
    start(alone, {QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(finish(alone)) << "a question or a wait came up for another program";
    EXPECT_EQ(alone.exitCode(), 0);
    EXPECT_TRUE(readFile(wwwcIni).contains("[PROXY]\r\n" + kOfficeProxy));

    const auto wwwc = startWwwc();
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(finish(trelvy, 30000));
    EXPECT_EQ(trelvy.exitCode(), 0);
    EXPECT_TRUE(wwwc->ended());
    EXPECT_TRUE(other.running());
    EXPECT_TRUE(notepad.running());
    EXPECT_EQ(readFile(otherIni), "[PROXY]\r\nProxy=0\r\n");
}

TEST_F(WineE2ETest, WwwcThatDoesNotCloseIsReportedAndNothingIsWritten) {
    const struct {
        const char* what;
        QStringList args;
    } cases[] = {
        {"ignores the request", {QStringLiteral("--ignore-close")}},
        // Wine drops the request while the window is disabled by a dialog of its own.
        {"shows a dialog", {QStringLiteral("--modal")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto wwwc = startWwwc(c.args);
        const QByteArray ini = readFile(wwwcIni);
        const QByteArray settings = readFile(iniPath());
        QProcess trelvy;
        start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("office")});
        ASSERT_TRUE(answerMessageBox("Return", 40000)) << "the message that WWWC did not close";
        ASSERT_TRUE(finish(trelvy));
        EXPECT_EQ(trelvy.exitCode(), 1);
        EXPECT_TRUE(wwwc->running());
        EXPECT_EQ(readFile(wwwcIni), ini);
        EXPECT_EQ(readFile(iniPath()), settings) << "not even the window position";
    }
}

// Two WWWCs of the one file, started as users start them (a Unix and a Windows path): each is
// closed and waited for, the slower one's save included, before the switch is written.
TEST_F(WineE2ETest, EveryWwwcOfTheFileIsClosedBeforeTheSwitch) {
    const auto first = startWwwc({QStringLiteral("--save-delay-ms"), QStringLiteral("200")});
    const auto second = startWwwcAt(prefix, windowsPath(wwwcExe),
                                    {QStringLiteral("--save-delay-ms"), QStringLiteral("1500")});
    QProcess trelvy;
    start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(finish(trelvy, 30000));
    EXPECT_EQ(trelvy.exitCode(), 0) << trelvy.readAllStandardError().constData();
    EXPECT_TRUE(first->ended());
    EXPECT_TRUE(second->ended());
    expectSwitchedAfterWwwcSaved();
}

// A WWWC belongs to the wwwc.ini of its own program folder in its own prefix: the WWWC of
// another prefix goes on running, while one there that runs this file's WWWC is closed.
TEST_F(WineE2ETest, OnlyTheWwwcsOfTheSwitchedFileAreClosed) {
    const QString other = WinePrefix::otherPath();
    ASSERT_TRUE(QFileInfo(other + QStringLiteral("/drive_c")).isDir()) << "no second prefix";
    QDir().mkpath(other + QStringLiteral("/drive_c/WWWC"));
    const QString otherIni = other + QStringLiteral("/drive_c/WWWC/wwwc.ini");
    QFile::remove(otherIni);
    QFile::remove(other + QStringLiteral("/drive_c/WWWC/wwwc.exe"));
    ASSERT_TRUE(QFile::copy(standIn(), other + QStringLiteral("/drive_c/WWWC/wwwc.exe")));
    {
        QFile file(otherIni);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[PROXY]\r\nProxy=0\r\n");
    }
    // Started first, so that it is the first WWWC on the screen.
    const auto otherWwwc = startWwwcAt(other, QStringLiteral("C:\\WWWC\\wwwc.exe"));
    const auto crossing = startWwwcAt(other, windowsPath(wwwcExe));
    const auto ours = startWwwc();

    QProcess trelvy;
    start(trelvy, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("office")});
    ASSERT_TRUE(finish(trelvy, 30000));
    EXPECT_EQ(trelvy.exitCode(), 0) << trelvy.readAllStandardError().constData();
    EXPECT_TRUE(ours->ended());
    EXPECT_TRUE(crossing->ended()) << "another prefix's WWWC that runs from this file's folder";
    EXPECT_TRUE(otherWwwc->running()) << "the WWWC of another prefix's file";
    expectSwitchedAfterWwwcSaved();
    EXPECT_EQ(readFile(otherIni), "[PROXY]\r\nProxy=0\r\n");
}

// The main window looks again when Change is pressed: a WWWC started meanwhile is dealt with
// as at start. No ends the program there too, without a switch.
TEST_F(WineE2ETest, TheMainWindowLooksForWwwcAgainWhenChangeIsPressed) {
    qputenv("XDG_CONFIG_HOME", dir.path(QStringLiteral("config")).toLocal8Bit());
    for (const int answer : {ui::qt::vbYes, ui::qt::vbNo}) {
        SCOPED_TRACE(answer == ui::qt::vbYes ? "Yes" : "No");
        wwwcIni = setUpProfiles();
        const QByteArray before = readFile(wwwcIni);
        ScriptedMessages messages;
        const modMain::MainResult result = modMain::Main(QString());
        ASSERT_TRUE(result.runEventLoop);
        ASSERT_NE(modMain::mainForm(), nullptr);
        EXPECT_TRUE(messages.messages().empty()) << "no WWWC at start";

        const auto wwwc = startWwwc();
        messages.expectMessage(answer);
        modMain::mainForm()->PushButton();
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, ui::qt::qtText(core::strings::Str1001) +
                                                   ui::qt::qtText(core::strings::CrLf) +
                                                   ui::qt::qtText(core::strings::Str1002));
        EXPECT_FALSE(modMain::mainForm()->isVisible()) << "the program ends either way";
        if (answer == ui::qt::vbYes) {
            EXPECT_TRUE(wwwc->ended());
            EXPECT_TRUE(modMain::mainForm()->switchSucceeded());
            expectSwitchedAfterWwwcSaved();
        } else {
            EXPECT_TRUE(wwwc->running());
            EXPECT_FALSE(modMain::mainForm()->switchSucceeded());
            EXPECT_EQ(readFile(wwwcIni), before);
        }
        modMain::releaseMainForm();
    }
    qunsetenv("XDG_CONFIG_HOME");
}

// The start-up procedure itself, for the text and style of the message: without /p, too, the
// program ends there instead of offering a switch that WWWC would overwrite.
TEST_F(WineE2ETest, TheMessageSaysWwwcDidNotCloseAndTheProgramEnds) {
    const auto wwwc = startWwwc({QStringLiteral("--ignore-close")});
    qputenv("XDG_CONFIG_HOME", dir.path(QStringLiteral("config")).toLocal8Bit());
    ScriptedMessages messages;
    messages.expectMessage(ui::qt::vbOK);
    const modMain::MainResult result = modMain::Main(QStringLiteral("/s"));
    EXPECT_FALSE(result.runEventLoop) << "no main window";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(modMain::mainForm(), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, ui::qt::qtText(core::strings::Str1003) +
                                               ui::qt::qtText(core::strings::CrLf) +
                                               ui::qt::qtText(core::strings::Str1004));
    EXPECT_EQ(messages.messages()[0].style, ui::qt::vbExclamation);
    EXPECT_TRUE(wwwc->running());
    qunsetenv("XDG_CONFIG_HOME");
}

// The notification-area icon in a real notification area: a profile chosen from its menu by
// keyboard switches with WWWC closed and started again in its own prefix, and a switch made
// from outside changes the icon's look.
TEST_F(WineE2ETest, TheIconSwitchesFromItsMenuAndFollowsASwitchFromOutside) {
    if (!TrayHost::installed())
        GTEST_SKIP() << "needs trayer (scripts/deps.sh)";
    TrayHost host;
    ASSERT_TRUE(host.start()) << "trayer did not take the tray selection";
    const auto wwwc = startWwwc();
    const std::int64_t first = pidOf(QStringLiteral("wwwc.exe"));
    ASSERT_NE(first, 0);

    QProcess tray;
    QProcessEnvironment env = environment();
    TrayHost::useRuntimeFolder(env, dir.path(QStringLiteral("runtime")));
    // trelvy itself runs with another prefix: WWWC's own is the one it comes back in.
    env.insert(QStringLiteral("WINEPREFIX"), WinePrefix::otherPath());
    tray.setProcessEnvironment(env);
    tray.start(QStringLiteral(TRELVY_BINARY), {QStringLiteral("/s"), QStringLiteral("--tray")});
    ASSERT_TRUE(tray.waitForStarted(10000));
    const TrayHost::Window icon = TrayHost::embeddedWindow(tray.processId());
    ASSERT_NE(icon, 0u) << "the icon is in the notification area";
    // The looks: the program's colours for a proxy, grey for going direct (Home, at first).
    const auto looksLike = [icon](bool proxy) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const int colours = TrayHost::colourfulness(icon);
            if (colours >= 0 && (proxy ? colours > 80 : colours < 24))
                return true;
            if (timer.elapsed() > 10000)
                return false;
            QThread::msleep(100);
        }
    };
    EXPECT_TRUE(looksLike(false)) << "wwwc.ini holds Home's settings";

    // Office is the menu's first item.
    ASSERT_TRUE(TrayHost::rightClick(icon));
    const XUser user(tray.processId());
    ASSERT_NE(user.waitForOtherWindow({icon}), 0u) << "the menu opened";
    ASSERT_TRUE(user.keysToGrab({QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_TRUE(wwwc->ended(30000)) << "WWWC was asked to close";
    // The switch is written once WWWC is gone and its own save is read.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000 && !readFile(wwwcIni).contains("[PROXY]\r\n" + kOfficeProxy))
        QThread::msleep(100);
    expectSwitchedAfterWwwcSaved();
    std::int64_t again = 0;
    timer.restart();
    while (timer.elapsed() < 60000 && (again == 0 || again == first)) {
        QThread::msleep(200);
        again = pidOf(QStringLiteral("wwwc.exe"));
    }
    ASSERT_NE(again, 0) << "WWWC was started again";
    ASSERT_NE(again, first);
    EXPECT_EQ(prefixOf(again), prefix.toLocal8Bit());
    EXPECT_TRUE(looksLike(true)) << "Office uses a proxy";

    // A switch from a shortcut, with the icon running.
    QProcess outside;
    start(outside, {QStringLiteral("/s"), QStringLiteral("/p"), QStringLiteral("home")});
    ASSERT_TRUE(finish(outside, 30000));
    EXPECT_EQ(outside.exitCode(), 0) << outside.readAllStandardError().constData();
    EXPECT_TRUE(readFile(wwwcIni).contains("[PROXY]\r\nProxy=0\r\n"));
    EXPECT_TRUE(looksLike(false)) << "the icon followed the switch made outside";
    EXPECT_EQ(tray.state(), QProcess::Running);
    tray.terminate();
    finish(tray, 10000);
}

} // namespace
