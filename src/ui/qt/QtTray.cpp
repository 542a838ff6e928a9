#include "ui/qt/QtTray.h"

#include "ui/qt/ProgramIcon.h"

#include "core/Clock.h"
#include "core/StringTable.h"
#include "platform/posix/Autostart.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessServices.h"
#include "platform/posix/SettingsLocation.h"
#include "platform/posix/SingleInstance.h"
#include "platform/posix/WineFiles.h"
#include "platform/x11/XcbPeerWindows.h"
#include "ui/qt/QtMessageBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/frmSet.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSystemTrayIcon>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace ui::qt {

namespace {

// Within a second of a change, as the model asks.
constexpr std::chrono::milliseconds FollowEvery(500);

// The program's icon greyed, as the style draws a disabled one, for a WWWC that goes direct.
QIcon greyedIcon(const QIcon& icon) {
    QIcon greyed;
    for (const int size : {16, 22, 24, 32, 48, 64, 256})
        greyed.addPixmap(icon.pixmap(QSize(size, size), QIcon::Disabled));
    return greyed;
}

} // namespace

QtTray::QtTray(core::TrayServices services, bool silent, core::Path autostartPath)
    : m_services(services), m_tray(std::move(services), silent),
      m_autostartPath(std::move(autostartPath)), m_proxyIcon(programIcon()),
      m_directIcon(greyedIcon(m_proxyIcon)), m_menu(std::make_unique<QMenu>()),
      m_icon(std::make_unique<QSystemTrayIcon>()) {
    m_icon->setContextMenu(m_menu.get());
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        // A file, or the autostart entry, may have changed since the last look.
        refresh();
        rebuildMenu();
    });
    m_timer.setInterval(FollowEvery);
    connect(&m_timer, &QTimer::timeout, this, &QtTray::refresh);
    m_tray.refresh();
    showState();
}

QtTray::~QtTray() {
    delete m_settingsWindow.data();
    m_icon->hide();
}

void QtTray::show() {
    m_icon->show();
    m_timer.start();
}

void QtTray::refresh() {
    if (m_tray.refresh())
        showState();
}

void QtTray::showState() {
    const core::TrayState& state = m_tray.state();
    m_icon->setIcon(state.proxy ? m_proxyIcon : m_directIcon);
    m_icon->setToolTip(qtText(state.tooltip));
    m_menuStale = true;
    // An open menu keeps its items under the pointer; it is rebuilt when shown next.
    if (!m_menu->isVisible())
        rebuildMenu();
}

QMenu& QtTray::menu() {
    if (m_menuStale)
        rebuildMenu();
    return *m_menu;
}

void QtTray::rebuildMenu() {
    using Kind = core::TrayMenuItem::Kind;
    const core::TrayState& state = m_tray.state();
    const bool startAtLogin =
        platform::posix::autostartEntryPresent(m_services.files, m_autostartPath);
    const std::vector<core::TrayMenuItem> items = core::trayMenu(state, startAtLogin);
    m_menuStale = false;
    // The same list: only the checks are set (a click has toggled one on its own, too).
    if (m_builtNames == state.names) {
        std::size_t profile = 0;
        for (const core::TrayMenuItem& item : items) {
            if (item.kind == Kind::Profile)
                m_profileActions[profile++]->setChecked(item.checked);
            else if (item.kind == Kind::StartAtLogin)
                m_startAtLoginAction->setChecked(item.checked);
        }
        return;
    }
    m_menu->clear();
    m_profileActions.clear();
    m_startAtLoginAction = nullptr;
    for (const core::TrayMenuItem& item : items) {
        if (item.kind == Kind::Separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(qtText(item.caption));
        switch (item.kind) {
        case Kind::Profile: {
            action->setCheckable(true);
            action->setChecked(item.checked);
            const QString name = qtText(state.names[std::size_t(item.profile)]);
            const int index = item.profile;
            // Queued: the switch's boxes come after the menu has closed.
            connect(
                action, &QAction::triggered, this,
                [this, index, name] { chooseProfile(index, name); }, Qt::QueuedConnection);
            m_profileActions.push_back(action);
            break;
        }
        case Kind::NoProfiles:
            action->setEnabled(false);
            break;
        case Kind::Settings:
            connect(action, &QAction::triggered, this, &QtTray::openSettings, Qt::QueuedConnection);
            break;
        case Kind::StartAtLogin:
            action->setCheckable(true);
            action->setChecked(item.checked);
            connect(action, &QAction::triggered, this, &QtTray::toggleStartAtLogin,
                    Qt::QueuedConnection);
            m_startAtLoginAction = action;
            break;
        case Kind::Quit:
            connect(action, &QAction::triggered, this, &QtTray::quitRequested,
                    Qt::QueuedConnection);
            break;
        case Kind::Separator:
            break;
        }
    }
    m_builtNames = state.names;
}

core::TrayNotice QtTray::chooseProfile(int index, const QString& name) {
    // The switch's boxes let the menu open again meanwhile: one switch at a time.
    if (m_choosing)
        return {};
    const QScopedValueRollback<bool> choosing(m_choosing, true);
    const core::TrayNotice notice = m_tray.choose(index, name.toStdU16String());
    showState();
    m_icon->showMessage(qtText(core::strings::Str4005), qtText(notice.text),
                        notice.switched ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
    emit notified(qtText(notice.text));
    return notice;
}

frmSet* QtTray::settingsWindow() const {
    return m_settingsWindow.data();
}

void QtTray::openSettings() {
    if (m_settingsWindow) {
        m_settingsWindow->raise();
        m_settingsWindow->activateWindow();
        return;
    }
    // As from the main window, which would show the active profile, else the first.
    m_settings = AppSettings::load(qtPath(m_services.settingsPath));
    const int active = m_tray.state().active;
    const int current = active >= 0 && active < m_settings->names.size() ? active
                        : m_settings->names.isEmpty()                    ? -1
                                                                         : 0;
    m_settingsWindow = new frmSet(*m_settings, current, nullptr);
    connect(m_settingsWindow.data(), &QDialog::finished, m_settingsWindow.data(),
            &QObject::deleteLater);
    // Whatever Apply saved shows at once, not only at the next look.
    connect(m_settingsWindow.data(), &frmSet::profilesApplied, this, &QtTray::refresh);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void QtTray::toggleStartAtLogin() {
    const bool present = platform::posix::autostartEntryPresent(m_services.files, m_autostartPath);
    if (const std::error_code error = platform::posix::setAutostartEntry(
            m_services.files, m_services.clock, m_autostartPath, !present)) {
        MsgBox(qtText(core::strings::TrayStartAtLoginNotChanged) + qtText(core::strings::CrLf) +
                   qtPath(m_autostartPath),
               vbExclamation);
    }
    m_menuStale = true;
    if (!m_menu->isVisible())
        rebuildMenu();
}

namespace {

// Whether a notification area is there. A login's autostart may start us before the panel
// that holds it: a start that nobody watches at a terminal gives it a few seconds.
bool notificationAreaFound() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return true;
    if (::isatty(STDERR_FILENO))
        return false;
    constexpr int WaitMs = 5000;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < WaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(100);
        if (QSystemTrayIcon::isSystemTrayAvailable())
            return true;
    }
    return false;
}

} // namespace

int runTray(const QString& appPath, bool silent) {
    const core::Path settingsPath = platform::posix::settingsFilePath(corePath(appPath));
    // One icon per user: a second start leaves the first alone and ends as if it had run. A
    // folder where no lock can be had keeps nobody from the icon.
    platform::posix::SingleInstance instance;
    if (instance.take(platform::posix::userLockFolder(settingsPath), "trelvy-tray.lock") ==
        platform::posix::SingleInstance::Result::Held)
        return 0;

    if (!notificationAreaFound()) {
        std::fwrite(core::noTrayMessage.data(), 1, core::noTrayMessage.size(), stderr);
        return 2;
    }
    // The settings window closing must not end the icon.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::posix::PosixFileSystem files;
    core::SteadyClock clock;
    platform::x11::XcbPeerWindows peers;
    QtTray tray(core::TrayServices{
                    platform::posix::processIniStore(),
                    files,
                    settingsPath,
                    platform::posix::ownCodePage(),
                    platform::posix::wwwcCodePage(),
                    peers,
                    clock,
                    [](core::TextView stored) {
                        return platform::posix::findStoredFile(stored,
                                                               platform::posix::ownCodePage());
                    },
                    [](core::TextView text, int style) { return MsgBox(qtText(text), style); },
                },
                silent, platform::posix::autostartFilePath());
    QObject::connect(&tray, &QtTray::quitRequested, qApp, &QCoreApplication::quit);
    tray.show();
    return QApplication::exec();
}

} // namespace ui::qt
