#include "ui/qt/modMain.h"
#include "core/Clock.h"
#include "core/CommandLine.h"
#include "core/CommandLineRun.h"
#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/StartUp.h"
#include "core/Switch.h"
#include "core/WindowPlacement.h"
#include "platform/posix/PosixTextCase.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/SettingsLocation.h"
#include "platform/posix/WineFiles.h"
#include "platform/x11/XcbPeerWindows.h"
#include "ui/qt/AppSettings.h"
#include "ui/qt/QtMessageBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtTwips.h"
#include "ui/qt/frmMain.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <chrono>

extern char** environ;

namespace ui::qt::modMain {

namespace {

// Deleted only by releaseMainForm: a toolkit that ends the process on its own (a lost display)
// must not find a window left to destroy among the static objects.
frmMain* g_frmMain = nullptr;

std::function<void()> g_startToolkit;

// A box of the core's, shown by the toolkit.
int showMessage(core::TextView text, int style) {
    return ui::qt::MsgBox(ui::qt::qtText(text), style);
}

core::Path settingsPath(const QString& appPath) {
    return platform::posix::settingsFilePath(ui::qt::corePath(appPath));
}

// WWWC under Wine finds its file whatever the case of its name, and so does the switch.
std::optional<core::Path> findWwwcIni(core::TextView stored) {
    return platform::posix::findStoredFile(stored, platform::posix::ownCodePage());
}

core::WwwcStep closeWwwc(const std::function<core::Path()>& wwwcIni, bool silent) {
    core::SteadyClock clock;
    platform::x11::XcbPeerWindows peers;
    return core::clearWwwc(peers, clock, wwwcIni, silent, showMessage);
}

// The wwwc.ini that the stored settings name, as the switch would find it; empty when none.
core::Path storedWwwcIni(const QString& appPath) {
    const core::IniView ini(platform::posix::processIniStore(), settingsPath(appPath),
                            platform::posix::ownCodePage());
    return findWwwcIni(ini.readText(core::iniLayout::profile, core::iniLayout::wwwcIni))
        .value_or(core::Path());
}

// The screens a command-line switch would place its window on. Without a display the toolkit
// runs on its offscreen platform, whose one screen is known without it unless the toolkit's own
// settings change it: a headless switch never starts the toolkit. Otherwise the toolkit is
// asked.
core::ScreenLayout switchScreens() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return toolkitScreens();
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !core::toolkitSettingsGiven(environ))
        return core::offscreenScreens();
    if (g_startToolkit)
        g_startToolkit();
    return toolkitScreens();
}

// The command-line switch: the window's load, Change and close steps on the profile list
// alone, so that no widget (nor, mostly, the toolkit) is made for a window never shown.
int switchFromCommandLine(const core::CommandLine& commandLine, const QString& appPath) {
    const platform::posix::PosixTextCase textCase;
    platform::x11::XcbPeerWindows peers;
    core::SteadyClock clock;
    const core::CommandLineSwitch run{
        platform::posix::processIniStore(),
        settingsPath(appPath),
        platform::posix::ownCodePage(),
        platform::posix::wwwcCodePage(),
        textCase,
        peers,
        clock,
        findWwwcIni,
        showMessage,
        [] {
            // A window never shown is where Qt puts new windows, (0, 0), until it is moved.
            return core::CommandLineSwitch::WindowSite{switchScreens(), {0, 0}};
        }};
    return core::switchFromCommandLine(commandLine, run);
}

} // namespace

frmMain* mainForm() {
    return g_frmMain;
}

void releaseMainForm() {
    delete g_frmMain;
    g_frmMain = nullptr;
}

SwitchResult changeProfile(const AppSettings& settings, qint32 index, bool silent) {
    const core::CodePage& wwwcCodePage = platform::posix::wwwcCodePage();
    const core::IniView settingsView(platform::posix::processIniStore(),
                                     ui::qt::corePath(settings.iniPath),
                                     platform::posix::ownCodePage());
    core::SwitchServices services;
    services.findWwwcIni = findWwwcIni;
    // A WWWC started after the program's own start would overwrite the switch when it exits.
    services.clearWwwc = [silent](const core::Path& path) {
        return closeWwwc([&path] { return path; }, silent);
    };
    const core::SwitchOutcome outcome = core::switchProfile(
        settingsView, settings.wwwcIniPath.toStdU16String(), index, wwwcCodePage, services);

    using Status = core::SwitchOutcome::Status;
    if (outcome.status == Status::Switched)
        return SwitchResult::Switched;
    if (outcome.status == Status::WwwcRefused || outcome.status == Status::WwwcStayed)
        return SwitchResult::EndProgram;
    if (const auto message = core::switchFailureMessage(outcome, wwwcCodePage))
        showMessage(*message, core::box::stop);
    return SwitchResult::NotSwitched;
}

core::ScreenLayout toolkitScreens() {
    core::ScreenLayout layout{ui::qt::twipsPerPixelX(), ui::qt::twipsPerPixelY(), {}};
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        layout.workAreas.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    return layout;
}

std::optional<QPoint> storedPosition(const QString& left, const QString& top, QSize frame,
                                     QPoint current, const core::ScreenLayout& screens) {
    const auto placed =
        core::storedPosition(left.toStdU16String(), top.toStdU16String(),
                             {frame.width(), frame.height()}, {current.x(), current.y()}, screens);
    if (!placed)
        return std::nullopt;
    return QPoint(placed->x, placed->y);
}

QPoint besideOtherCopies(QPoint wanted, QSize frame) {
    // Our main windows as Qt names them on X11 (WM_CLASS, after the application's name); those
    // of other processes, and shown, are the other copies'.
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    const core::Target copies{
        std::string_view(name.constData(), std::size_t(name.size())), {}, {}, {}};
    constexpr std::chrono::milliseconds bound{2000};
    core::SteadyClock clock;
    platform::x11::XcbPeerWindows peers;
    std::vector<core::WindowHandle> windows;
    for (const core::PeerWindow& window : peers.find(copies, clock, bound)) {
        if (window.pid != QCoreApplication::applicationPid())
            windows.push_back(window.window);
    }
    std::vector<core::Point> others;
    int titleHeight = 0;
    for (const platform::x11::FramePlace& place :
         platform::x11::shownFramePlaces(windows, clock, bound)) {
        others.push_back(place.corner);
        titleHeight = std::max(titleHeight, place.titleHeight);
    }
    if (others.empty())
        return wanted;
    // Without a window manager's frame to measure, the toolkit's own title bar.
    if (titleHeight <= 0)
        titleHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const core::Point placed =
        core::besideOtherCopies({wanted.x(), wanted.y()}, {frame.width(), frame.height()}, others,
                                titleHeight, toolkitScreens());
    return QPoint(placed.x, placed.y);
}

void setToolkitStarter(std::function<void()> start) {
    g_startToolkit = std::move(start);
}

void ShowFormOver(QDialog& form, QWidget& owner) {
    const QRect ownerFrame = owner.frameGeometry();
    const QSize size = form.frameGeometry().size();
    const core::Point place = core::placeOverOwner(
        {ownerFrame.x(), ownerFrame.y(), ownerFrame.width(), ownerFrame.height()},
        {size.width(), size.height()}, toolkitScreens());
    form.move(place.x, place.y);
    form.exec();
}

MainResult Main(const QString& commandLine, const QString& appPath) {
    const platform::posix::PosixTextCase textCase;
    const core::CommandLine parsed = core::parseCommandLine(commandLine.toStdU16String(), textCase);
    const bool switchRequested = parsed.switchRequested();
    const MainResult noSwitch{false, switchRequested ? 1 : 0};

    // A switch from the command line looks for WWWC once the profile and the file are known,
    // so that WWWC is closed only for a switch that can be made.
    if (!switchRequested && closeWwwc([&appPath] { return storedWwwcIni(appPath); },
                                      parsed.silent) != core::WwwcStep::Clear)
        return noSwitch;

    releaseMainForm();
    if (switchRequested)
        return {false, switchFromCommandLine(parsed, appPath)};

    if (g_startToolkit)
        g_startToolkit();
    g_frmMain = new frmMain(appPath);
    g_frmMain->setSilent(parsed.silent);
    g_frmMain->Load();
    g_frmMain->show();
    return {true, 0};
}

} // namespace ui::qt::modMain
